/*
 * Gives the timed display window the TimedDisplay kind and the name Form21.
 */
#include "display/variants/Form21.h"

#include "display/DisplayKind.h"

namespace variants {

Form21::Form21(QWidget* parent) : TimedDisplayWindow(display::TimedDisplay, parent)
{
    setObjectName(QStringLiteral("Form21"));
}

} // namespace variants
