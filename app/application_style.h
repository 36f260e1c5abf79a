// The program's style: the platform's, with tooltips that appear after 300 ms.
#pragma once

#include <QProxyStyle>

namespace tovarel {

class ApplicationStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace tovarel
