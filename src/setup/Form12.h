#pragma once
#include <array>

#include "setup/SetupDialog.h"

class QComboBox;
class QScrollBar;
class QTextEdit;

namespace platform {
class CB;
}

namespace setup {

// The editor defaults dialog: the default screen and text colours, font
// name and size, and text width, previewed in a sample text. Nothing is
// stored until "Save And Exit".
class Form12 : public SetupDialog {
    Q_OBJECT
public:
    explicit Form12(QWidget* parent = nullptr);

    // Loads the dialog, shows it modally and unloads it when it closes.
    static void runModal();

    void formLoad() override;
    // What the dialog does once it is shown: slider to the stored width.
    void formActivate();

    QTextEdit* Text1 = nullptr;     // the preview
    QScrollBar* HScroll1 = nullptr; // 320 at the left (narrowest) .. 160 at the right
    std::array<platform::CB*, 8> SC{};
    std::array<platform::CB*, 8> TC{};
    QComboBox* Combo1 = nullptr; // font names, sorted
    QComboBox* Combo2 = nullptr; // font sizes
    platform::CB* Save = nullptr;
    platform::CB* ExitButton = nullptr;

    // The preview's present choices.
    QColor previewBackColor() const;
    QColor previewTextColor() const;

    void applyPreviewWidth();
    void Combo1_Click();
    void Combo2_Click();
    void SC_Click(int k); // 1..8
    void TC_Click(int k); // 1..8
    void Save_Click();
    void ExitButton_Click();

    static const QString kSampleText;

protected:
    bool keyPreview(QKeyEvent* e) override;
    void reject() override;
    void showEvent(QShowEvent* e) override;

private:
    void createControls();
    void setPreviewColors(const QColor& back, const QColor& text);
    void close12();
    bool activated_ = false;
    // The font list shows the family the stored name resolves to, not the
    // name itself; Save keeps the stored name until another font is picked.
    bool keepStoredFontName_ = false;
};

} // namespace setup
