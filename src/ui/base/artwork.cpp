/*
 * Paints the program's pictures in code: the main window's background, the login banner and the
 * toolbar icons. All three draw on a QPixmap through an antialiased QPainter. They share small
 * helpers, each of which draws one figure (car, document, bar chart, person, pump, wrench) in
 * whatever rectangle it is given, placing every point as a fraction of that rectangle's width and
 * height.
 */
#include "ui/base/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/base/prompter.h"

namespace korvane {

namespace {

// A small car seen from the side, in a box of the given rectangle.
void drawCar(QPainter& p, const QRectF& r, const QColor& body) {
    // Because every point is a fraction of the box, the same car serves a 36-pixel icon and a
    // background a quarter of the screen wide. Example: in a 100×50 box at the origin, the roof
    // runs at y 11 from x 38 to x 70.
    const qreal w = r.width(), h = r.height();
    QPainterPath shape;
    shape.moveTo(r.left() + 0.05 * w, r.top() + 0.70 * h);
    shape.lineTo(r.left() + 0.05 * w, r.top() + 0.48 * h);
    shape.lineTo(r.left() + 0.25 * w, r.top() + 0.45 * h);
    shape.lineTo(r.left() + 0.38 * w, r.top() + 0.22 * h);
    shape.lineTo(r.left() + 0.70 * w, r.top() + 0.22 * h);
    shape.lineTo(r.left() + 0.82 * w, r.top() + 0.45 * h);
    shape.lineTo(r.left() + 0.95 * w, r.top() + 0.50 * h);
    shape.lineTo(r.left() + 0.95 * w, r.top() + 0.70 * h);
    shape.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(shape);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(r.left() + 0.42 * w, r.top() + 0.28 * h, 0.12 * w, 0.15 * h));
    p.drawRect(QRectF(r.left() + 0.57 * w, r.top() + 0.28 * h, 0.10 * w, 0.15 * h));
    p.setBrush(QColor(40, 40, 40));
    // The wheel diameter follows the width alone, so the wheels stay circles in any box; how far
    // down they reach depends on the box's proportions.
    const qreal wheel = 0.20 * w;
    p.drawEllipse(QRectF(r.left() + 0.14 * w, r.top() + 0.60 * h, wheel, wheel));
    p.drawEllipse(QRectF(r.left() + 0.66 * w, r.top() + 0.60 * h, wheel, wheel));
}

void drawDocument(QPainter& p, const QRectF& r, const QColor& accent) {
    // The page takes the middle 60% of the width and 80% of the height. Its four rule lines sit at
    // 25%, 42%, 59% and 76% of the page, and the last one ends 6 pixels shorter at the right.
    QRectF page(r.left() + 0.2 * r.width(), r.top() + 0.1 * r.height(), 0.6 * r.width(), 0.8 * r.height());
    p.setPen(QPen(accent.darker(130), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 2, 2);
    p.setPen(QPen(accent, 2));
    for (int i = 0; i < 4; ++i) {
        qreal y = page.top() + page.height() * (0.25 + 0.17 * i);
        p.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - (i == 3 ? 10 : 4), y));
    }
}

void drawBars(QPainter& p, const QRectF& r, const QColor& accent) {
    p.setPen(Qt::NoPen);
    // Bars are 15% of the width wide and start every 1.3 bar widths, standing on a baseline 10%
    // above the bottom. Example: in a 36-wide box, each bar is 5.4 wide and the bars start 7.02
    // apart.
    const qreal heights[] = {0.35, 0.6, 0.45, 0.8};
    for (int i = 0; i < 4; ++i) {
        qreal bw = r.width() * 0.15;
        qreal x = r.left() + r.width() * 0.15 + i * bw * 1.3;
        qreal bh = r.height() * heights[i];
        // Even-indexed bars get the lighter shade; odd ones get the accent itself.
        p.setBrush(i % 2 ? accent : accent.lighter(140));
        p.drawRect(QRectF(x, r.bottom() - 0.1 * r.height() - bh, bw, bh));
    }
}

void drawPerson(QPainter& p, const QRectF& r, const QColor& accent) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    qreal cx = r.center().x();
    p.drawEllipse(QPointF(cx, r.top() + 0.32 * r.height()), 0.16 * r.width(), 0.16 * r.height());
    // The pie spans 0 to 180 degrees (Qt counts in sixteenths of a degree), which is the upper
    // half of its rectangle and forms the shoulders.
    p.drawPie(QRectF(cx - 0.32 * r.width(), r.top() + 0.55 * r.height(), 0.64 * r.width(), 0.7 * r.height()),
              0, 180 * 16);
}

void drawPump(QPainter& p, const QRectF& r, const QColor& accent) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(r.left() + 0.22 * r.width(), r.top() + 0.15 * r.height(), 0.38 * r.width(),
                             0.72 * r.height()),
                      3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + 0.28 * r.width(), r.top() + 0.22 * r.height(), 0.26 * r.width(),
                      0.18 * r.height()));
    p.setPen(QPen(accent, 3));
    p.drawLine(QPointF(r.left() + 0.6 * r.width(), r.top() + 0.3 * r.height()),
               QPointF(r.left() + 0.78 * r.width(), r.top() + 0.45 * r.height()));
    p.drawLine(QPointF(r.left() + 0.78 * r.width(), r.top() + 0.45 * r.height()),
               QPointF(r.left() + 0.78 * r.width(), r.top() + 0.75 * r.height()));
}

void drawWrench(QPainter& p, const QRectF& r, const QColor& accent) {
    // save and restore keep the translation and rotation from reaching later drawing on the same
    // painter. The wrench is drawn around the box's centre, turned 45 degrees counter-clockwise.
    p.save();
    p.translate(r.center());
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    qreal s = r.width();
    p.drawRoundedRect(QRectF(-0.07 * s, -0.1 * s, 0.14 * s, 0.5 * s), 3, 3);
    p.drawEllipse(QPointF(0, -0.2 * s), 0.18 * s, 0.18 * s);
    p.setBrush(Qt::white);
    // The white rectangle over the top of the head cuts the jaw opening.
    p.drawRect(QRectF(-0.06 * s, -0.42 * s, 0.12 * s, 0.2 * s));
    p.restore();
}

} // namespace

QPixmap defaultBackground(const QSize& size) {
    // An empty size falls back to 1280×720, so there is always a picture to paint.
    QPixmap pm(size.isEmpty() ? QSize(1280, 720) : size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = pm.rect();
    // The sky covers the top two thirds and the road the rest; at 720 pixels high, the horizon is
    // at 475.2.
    const qreal horizon = r.height() * 0.66;
    QLinearGradient sky(r.topLeft(), QPointF(0, horizon));
    sky.setColorAt(0, QColor(200, 222, 244));
    sky.setColorAt(1, QColor(246, 250, 253));
    p.fillRect(QRectF(0, 0, r.width(), horizon), sky);
    QLinearGradient road(QPointF(0, horizon), r.bottomLeft());
    road.setColorAt(0, QColor(104, 114, 126));
    road.setColorAt(1, QColor(60, 68, 80));
    p.fillRect(QRectF(0, horizon, r.width(), r.height() - horizon), road);
    // Lane markings of the road.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    const qreal laneY = r.height() * 0.86;
    // Dashes are 60 wide and repeat every 120 pixels from x 20, so a 1280-wide picture gets 11 of
    // them.
    for (qreal x = 20; x < r.width(); x += 120)
        p.drawRect(QRectF(x, laneY, 60, r.height() * 0.012));
    // Two cars on the road (a car's wheels end at 80% of its box).
    const qreal bigH = r.height() * 0.26, smallH = r.height() * 0.19;
    drawCar(p, QRectF(r.width() * 0.60, r.height() * 0.80 - 0.8 * bigH, r.width() * 0.22, bigH),
            QColor(30, 98, 170));
    drawCar(p, QRectF(r.width() * 0.18, r.height() * 0.74 - 0.8 * smallH, r.width() * 0.16, smallH),
            QColor(196, 64, 52));
    p.setPen(QColor(28, 60, 104));
    QFont title = p.font();
    // The title is 7% of the height but at least 24 pixels, which is 50 at 720 high. The subtitle
    // below it is 3% but at least 14, which is 21.
    title.setPixelSize(std::max(24, static_cast<int>(r.height() * 0.07)));
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(0, r.height() * 0.14, r.width(), r.height() * 0.12), Qt::AlignCenter, kAppTitle);
    QFont sub = p.font();
    sub.setPixelSize(std::max(14, static_cast<int>(r.height() * 0.03)));
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(70, 90, 120));
    p.drawText(QRectF(0, r.height() * 0.26, r.width(), r.height() * 0.06), Qt::AlignCenter,
               QStringLiteral("车辆 · 驾驶员 · 用车 · 费用 · 提醒 · 报表"));
    return pm;
}

QPixmap loginBanner(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(24, 78, 140));
    g.setColorAt(1, QColor(58, 132, 200));
    p.fillRect(pm.rect(), g);
    drawCar(p, QRectF(size.width() * 0.70, size.height() * 0.10, size.width() * 0.26, size.height() * 0.85),
            QColor(255, 255, 255, 210));
    p.setPen(Qt::white);
    QFont f = p.font();
    // The title is a quarter of the height (at least 16 pixels) and the line below it an eighth
    // (at least 11). For an 80-high banner, that is 20 and 11.
    f.setPixelSize(std::max(16, size.height() / 4));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(18, 0, size.width() * 0.7, size.height() * 0.62), Qt::AlignLeft | Qt::AlignBottom,
               kAppTitle);
    f.setPixelSize(std::max(11, size.height() / 8));
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(20, size.height() * 0.64, size.width() * 0.7, size.height() * 0.3),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("点击此处访问 Korvane 网站"));
    return pm;
}

QIcon toolbarIcon(const QString& name) {
    QPixmap pm(40, 40);
    // Filling with transparent first means only the drawn figure shows on the toolbar.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Figures are drawn in a box with a 2-pixel margin inside the 40×40 pixmap.
    const QRectF r(2, 2, 36, 36);
    const QColor blue(30, 98, 170), green(46, 139, 87), orange(214, 120, 30), red(190, 60, 50),
        purple(110, 80, 160), grey(90, 100, 110);
    // Each name picks a figure and a colour. Any name not matched below, "exit" included, gets the
    // door-and-arrow picture.
    if (name == "trip" || name == "car" || name == "apply")
        drawCar(p, r, name == "apply" ? green : blue);
    else if (name == "expense" || name == "operation" || name == "subsidy")
        drawDocument(p, r, name == "expense" ? orange : name == "operation" ? green : purple);
    else if (name == "refuel")
        drawPump(p, r, red);
    else if (name == "repair")
        drawWrench(p, r, grey);
    else if (name == "report" || name == "driving")
        drawBars(p, r, name == "driving" ? blue : purple);
    else if (name == "person" || name == "driver")
        drawPerson(p, r, name == "driver" ? blue : green);
    else if (name == "help") {
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(r.adjusted(3, 3, -3, -3));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, "?");
    } else {
        // exit: a door with an arrow
        p.setPen(QPen(red, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 6, 16, 28));
        p.drawLine(QPointF(18, 20), QPointF(36, 20));
        p.drawLine(QPointF(30, 14), QPointF(36, 20));
        p.drawLine(QPointF(30, 26), QPointF(36, 20));
    }
    return QIcon(pm);
}

} // namespace korvane
