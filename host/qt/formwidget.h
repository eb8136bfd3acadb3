#pragma once

#include <QPixmap>
#include <QWidget>

#include <string_view>
#include <utility>
#include <vector>

#include "host/form.h"

namespace host {
class Host;
}

namespace host::qt {

// Texts of the game break their lines on character 13; Qt's on line feeds.
QString displayText(std::string_view text);

// Converts twips to logical pixels; Qt's device pixel ratio does the rest.
QRectF toPixels(const RectF& twips);

// One form on screen: a QWidget that paints the background picture and the
// windowless controls, with child widgets for the windowed ones, so that
// pointer events over those never reach the form's own handlers.
class FormWidget : public QWidget, public FormView {
public:
    FormWidget(Form& form, Host& host);
    ~FormWidget() override;

    void controlChanging(Control& control, Prop prop) override;
    void controlChanged(Control& control, Prop prop) override;
    void showForm() override;
    void hideForm() override;

    Form& form() const { return m_form; }
    // The child widget of a windowed control, or null.
    QWidget* widgetFor(const Control& control) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createChildren();
    void placeChild(const Control& control, QWidget* widget);
    void repaintArea(const Control& control);

    Form& m_form;
    Host& m_host;
    QPixmap m_picture;
    std::vector<std::pair<const Control*, QWidget*>> m_children;
    bool m_shownOnce = false;
};

}  // namespace host::qt
