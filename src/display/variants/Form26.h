#pragma once
#include "display/variants/Form20.h"
#include "display/variants/RunOrderSource.h"

namespace variants {

// Form26: the mirrored display on a run order. Form20 on the run order's
// joined text (MainBox), with the run-order window put away for the run.
// It adds no bookmarks, so it asks nothing and writes nothing back; a
// text-size change resizes MainBox, never the editor's text.
class Form26 : public OnRunOrder<Form20> {
    Q_OBJECT
public:
    explicit Form26(QWidget* parent = nullptr);

protected:
    // Each preparation takes MainBox's RTF afresh, text-size changes and all.
    bool reReadSource() const override { return true; }
};

} // namespace variants
