/*
 * The timed window on a run order, with its kind offset by RunOrderKindOffset and fx 2 for both
 * Command1 and Command3.
 */
#include "display/variants/Form27.h"

#include "display/DisplayKind.h"
#include "platform/CB.h"

namespace variants {

Form27::Form27(QWidget* parent) : OnRunOrder(display::TimedDisplay + display::RunOrderKindOffset, parent)
{
    setObjectName(QStringLiteral("Form27"));
    for (platform::CB* b : {Command1, Command3})
        b->setfx(2);
}

} // namespace variants
