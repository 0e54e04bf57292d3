#pragma once
#include <QObject>
#include <QScrollBar>
#include <QWidget>

class QWheelEvent;
class QToolButton;

namespace platform {

// A scroll bar with the flat scroll bar's rules: a Value outside Min..Max is
// refused (the value stays as it was) instead of clamped, a LargeChange or
// SmallChange below 1 is refused, and Change fires after every change of
// Value, whether by the user or by code. Min may exceed Max: the bar then
// runs from Min at the top/left to Max at the bottom/right.
class FlatScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit FlatScrollBar(Qt::Orientation o = Qt::Vertical, QWidget* parent = nullptr);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int SmallChange() const { return small_; }
    int LargeChange() const { return large_; }
    // Return false when refused.
    bool setMin(int v);
    bool setMax(int v);
    bool setValue(int v);
    bool setSmallChange(int v);
    bool setLargeChange(int v);

signals:
    void Change();

private:
    void syncToBar();
    void keepValueInRange();
    void fromBar(int barValue);
    int min_ = 0, max_ = 32767, value_ = 0, small_ = 1, large_ = 1;
    bool syncing_ = false;
};

// An up-down control: two arrow buttons that step Value by Increment
// between Min and Max. Min may be greater than Max: "up" then moves towards
// Max all the same (the arrow picture's cue works that way). Values outside
// the range are refused.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr, Qt::Orientation o = Qt::Vertical);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int Increment() const { return inc_; }
    void setMin(int v);
    void setMax(int v);
    bool setValue(int v);
    void setIncrement(int v)
    {
        if (v > 0)
            inc_ = v;
    }
    // One click of the up / down arrow.
    void up();
    void down();

signals:
    void Change();

private:
    bool inRange(int v) const;
    int min_ = 0, max_ = 10, value_ = 0, inc_ = 1;
    QToolButton* upButton_;
    QToolButton* downButton_;
};

// Watches a widget's wheel events and reports each as Wheel(delta, flag):
// delta in the wheel's units (120 a notch, positive away from the user) and
// flag non-zero while Ctrl is held. The events are consumed.
class WheelHelper : public QObject {
    Q_OBJECT
public:
    explicit WheelHelper(QWidget* watched);
    // The pair an event gives: (delta, flag).
    static std::pair<int, int> fromEvent(const QWheelEvent* e);

signals:
    void Wheel(int delta, int flag);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace platform
