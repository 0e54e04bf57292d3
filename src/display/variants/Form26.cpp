/*
 * The mirrored window on a run order, with its kind offset by RunOrderKindOffset, the bookmark key
 * off, and fx 2 for Command3.
 */
#include "display/variants/Form26.h"

#include "display/DisplayKind.h"
#include "platform/CB.h"

namespace variants {

Form26::Form26(QWidget* parent) : OnRunOrder(display::MirroredDisplay + display::RunOrderKindOffset, parent)
{
    setObjectName(QStringLiteral("Form26"));
    engine.profile.bookmarkKey = false;
    Command3->setfx(2);
}

} // namespace variants
