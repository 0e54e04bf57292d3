/*
 * The timed mirrored window with the TimedMirroredDisplay kind; its one change is colour type 3
 * for Command3.
 */
#include "display/variants/Form22.h"

#include "display/DisplayKind.h"
#include "platform/CB.h"

namespace variants {

Form22::Form22(QWidget* parent) : TimedMirroredWindow(display::TimedMirroredDisplay, parent)
{
    setObjectName(QStringLiteral("Form22"));
    Command3->setcoltype(3);
}

} // namespace variants
