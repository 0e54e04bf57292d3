/*
 * The timed mirrored window on a run order, with its kind offset by RunOrderKindOffset and colour
 * type 1 for Command3.
 */
#include "display/variants/Form28.h"

#include "display/DisplayKind.h"
#include "platform/CB.h"

namespace variants {

Form28::Form28(QWidget* parent) : OnRunOrder(display::TimedMirroredDisplay + display::RunOrderKindOffset, parent)
{
    setObjectName(QStringLiteral("Form28"));
    Command3->setcoltype(1);
}

} // namespace variants
