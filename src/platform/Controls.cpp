/*
 * Implements three small controls over Qt widgets. FlatScrollBar holds Min, Max, Value and the
 * steps itself, pushes them into the underlying QScrollBar through syncToBar, and takes user moves
 * back through fromBar; a syncing flag keeps the two directions from echoing. UpDown keeps its
 * range and value in its own fields and steps them from two auto-repeating arrow buttons.
 * WheelHelper turns one widget's wheel events into Wheel signals.
 */
#include "platform/Controls.h"

#include <QBoxLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace platform {

// ---- FlatScrollBar

FlatScrollBar::FlatScrollBar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent)
{
    syncToBar();
    connect(this, &QAbstractSlider::valueChanged, this, &FlatScrollBar::fromBar);
}

void FlatScrollBar::syncToBar()
{
    syncing_ = true;
    // Qt needs the low end first, so the ends are ordered here: Min 10 and Max 0 give the range
    // 0..10, shown inverted. The range goes in before the value so that the old range cannot clamp
    // it.
    QScrollBar::setRange(std::min(min_, max_), std::max(min_, max_));
    // With Min above Max the bar still shows Min at its top/left.
    setInvertedAppearance(min_ > max_);
    setInvertedControls(min_ > max_);
    QScrollBar::setSingleStep(small_);
    QScrollBar::setPageStep(large_);
    QAbstractSlider::setValue(value_);
    syncing_ = false;
}

void FlatScrollBar::fromBar(int barValue)
{
    // Skips echoes of syncToBar and repeats of the current value, so Change fires once per real
    // move.
    if (syncing_ || barValue == value_)
        return;
    value_ = barValue;
    emit Change();
}

bool FlatScrollBar::setMin(int v)
{
    min_ = v;
    keepValueInRange();
    return true;
}

bool FlatScrollBar::setMax(int v)
{
    max_ = v;
    keepValueInRange();
    return true;
}

// A new end pulls the value inside the (possibly reversed) range.
void FlatScrollBar::keepValueInRange()
{
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    const int old = value_;
    // Example: with Min 0, Max 100 and Value 80, setMax(50) clamps the value to 50 and fires
    // Change, while setMax(200) keeps 80 and fires nothing.
    value_ = std::clamp(value_, lo, hi);
    syncToBar();
    if (value_ != old)
        emit Change();
}

bool FlatScrollBar::setValue(int v)
{
    if (v < std::min(min_, max_) || v > std::max(min_, max_))
        return false; // refused: the value stays as it was
    if (v == value_)
        return true;
    value_ = v;
    syncToBar();
    emit Change();
    return true;
}

bool FlatScrollBar::setSmallChange(int v)
{
    if (v < 1)
        return false;
    small_ = v;
    syncToBar();
    return true;
}

bool FlatScrollBar::setLargeChange(int v)
{
    if (v < 1)
        return false;
    large_ = v;
    syncToBar();
    return true;
}

// ---- UpDown

UpDown::UpDown(QWidget* parent, Qt::Orientation o)
    : QWidget(parent), upButton_(new QToolButton(this)), downButton_(new QToolButton(this))
{
    // Horizontally the layout runs right to left, so the up button, added first, sits at the
    // right.
    auto* box = new QBoxLayout(o == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft, this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    upButton_->setArrowType(o == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
    downButton_->setArrowType(o == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* b : {upButton_, downButton_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(b);
    }
    connect(upButton_, &QToolButton::clicked, this, &UpDown::up);
    connect(downButton_, &QToolButton::clicked, this, &UpDown::down);
}

bool UpDown::inRange(int v) const { return v >= std::min(min_, max_) && v <= std::max(min_, max_); }

void UpDown::setMin(int v)
{
    min_ = v;
    if (!inRange(value_)) {
        value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
        emit Change();
    }
}

void UpDown::setMax(int v)
{
    max_ = v;
    if (!inRange(value_)) {
        value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
        emit Change();
    }
}

bool UpDown::setValue(int v)
{
    if (!inRange(v))
        return false;
    if (v != value_) {
        value_ = v;
        emit Change();
    }
    return true;
}

void UpDown::up()
{
    // "Up" always moves towards Max, whichever way round the range is.
    const int step = max_ >= min_ ? inc_ : -inc_;
    // Example: Min 0, Max 10, Increment 3 and Value 9 give 12, clamped to 10. With Min 10 and Max
    // 0 the step is -3, so 2 becomes -1, clamped to 0. The clamped value is in range, so setValue
    // accepts it.
    const int v = std::clamp(value_ + step, std::min(min_, max_), std::max(min_, max_));
    setValue(v);
}

void UpDown::down()
{
    const int step = max_ >= min_ ? -inc_ : inc_;
    const int v = std::clamp(value_ + step, std::min(min_, max_), std::max(min_, max_));
    setValue(v);
}

// ---- WheelHelper

WheelHelper::WheelHelper(QWidget* watched) : QObject(watched)
{
    if (watched)
        watched->installEventFilter(this);
}

std::pair<int, int> WheelHelper::fromEvent(const QWheelEvent* e)
{
    const QPoint a = e->angleDelta();
    // Vertical movement wins; a wheel that moves only horizontally reports its x delta.
    const int delta = a.y() != 0 ? a.y() : a.x();
    return {delta, (e->modifiers() & Qt::ControlModifier) ? 1 : 0};
}

bool WheelHelper::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Wheel) {
        const auto [delta, flag] = fromEvent(static_cast<QWheelEvent*>(e));
        if (delta != 0)
            emit Wheel(delta, flag);
        // Every wheel event is consumed, even one with zero delta, which emits nothing.
        return true;
    }
    return QObject::eventFilter(o, e);
}

} // namespace platform
