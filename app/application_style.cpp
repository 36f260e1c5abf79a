// The program's style.
#include "app/application_style.h"

namespace tovarel {

// Only the tooltip wake-up delay is changed here. Every other hint, and any option or widget, goes
// unchanged to the base style.
int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
    constexpr int kTooltipDelayMs = 300;
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return kTooltipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace tovarel
