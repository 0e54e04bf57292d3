#include "display/variants/Form27.h"

#include "display/DisplayKind.h"

namespace variants {

Form27::Form27(QWidget* parent) : OnRunOrder(display::TimedDisplay + display::RunOrderKindOffset, parent)
{
    setObjectName(QStringLiteral("Form27"));
}

} // namespace variants
