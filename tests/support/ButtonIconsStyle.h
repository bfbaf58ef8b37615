#pragma once
// The look of desktops whose styles put pictures on dialog buttons (an arrow or a tick on OK), for
// window tests that the standard buttons stay plain.
#include <QProxyStyle>
#include <QStyleFactory>

namespace mt::test {

class TButtonIconsStyle : public QProxyStyle {
public:
    TButtonIconsStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace mt::test
