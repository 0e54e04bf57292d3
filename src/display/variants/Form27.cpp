#include "display/variants/Form27.h"

#include "core/RunValues.h"
#include "display/DisplayKind.h"
#include "platform/Forms.h"

namespace variants {

Form27::Form27(QWidget* parent) : TimedDisplayWindow(display::TimedDisplay + display::RunOrderKindOffset, parent)
{
    setObjectName(QStringLiteral("Form27"));
}

platform::RichTextBox* Form27::scriptSource() const { return core::run().MainBox; }

QList<QWidget*> Form27::windowsHiddenDuringRun() const
{
    QList<QWidget*> list;
    if (QWidget* runOrder = platform::Forms::find("Runorder"))
        list << runOrder;
    list << DisplayWindow::windowsHiddenDuringRun();
    return list;
}

} // namespace variants
