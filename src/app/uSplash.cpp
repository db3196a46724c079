/*
 * Builds a frameless start-up window from two painted pictures and a caption, and keeps it over
 * the middle of the main window by watching that window's events. The constructor only prepares
 * the timer; whoever shows the splash sets the action with setOnTimedClose() and then starts
 * Timer1(). When the timer fires, Timer1Timer() closes the window, ties the action to the
 * destroyed signal and schedules the deletion.
 */
#include "uSplash.h"

#include "uikit/uVistaFuncs.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(QWidget *mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_mainWindow(mainWindow)
{
    // Closing must not delete the splash, because Timer1Timer() still uses it after close() and
    // schedules the deletion itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Loading Plotwright"));
    setFont(QFont(QStringLiteral("Arial"), 8));
    ApplyFontRule(this);
    setFixedSize(458, 347);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *top = new QLabel;
    // The width of 456 is the fixed window width of 458 less the layout's margin of 1 on each
    // side.
    top->setPixmap(landscapePicture(QSize(456, 141)));
    layout->addWidget(top);
    auto *bottom = new QLabel;
    bottom->setAlignment(Qt::AlignCenter);
    bottom->setPixmap(spearheadPicture(QSize(420, 160)));
    layout->addWidget(bottom, 1);
    auto *caption = new QLabel(QStringLiteral("Bronze Age spearhead excavated at Wendlowfen"));
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(13);
    caption->setFont(captionFont);
    caption->setAlignment(Qt::AlignCenter);
    caption->setMargin(6);
    layout->addWidget(caption);

    centreOnMainWindow();
    // The main window is maximised (by the window manager, later) and may move while the
    // splash shows.
    if (mainWindow)
        mainWindow->installEventFilter(this);

    m_timer.setInterval(2000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
}

// Without a main window, or once it is destroyed and the QPointer has turned null, the screen's
// available area is used instead, or a fixed rectangle when there is no screen.
void TfrmSplash::centreOnMainWindow()
{
    const QRect around = m_mainWindow ? m_mainWindow->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    // Subtracts the splash's own middle from the target's. For an 800 by 600 area at the origin
    // the centre is (399, 299) and that of a 458 by 347 splash is (228, 173), so it moves to (171,
    // 126).
    move(around.center() - QRect(QPoint(0, 0), frameGeometry().size()).center());
}

bool TfrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            centreOnMainWindow();
            break;
        default:
            break;
        }
    }
    // The events are only observed; the base class does not consume them, so the main window still
    // handles them.
    return QWidget::eventFilter(watched, event);
}

void TfrmSplash::Timer1Timer()
{
    m_timer.stop();
    close();
    // The splash goes once pending events have run; the action runs as it goes.
    auto action = std::move(m_onTimedClose);
    // The action is captured by value because destroyed is emitted from QObject's destructor, when
    // m_onTimedClose no longer exists.
    connect(this, &QObject::destroyed, this, [action]() {
        if (action)
            action();
    });
    deleteLater();
}

QPixmap TfrmSplash::landscapePicture(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(62, 92, 145));
    sky.setColorAt(0.55, QColor(236, 178, 112));
    sky.setColorAt(1, QColor(120, 150, 90));
    p.fillRect(pixmap.rect(), sky);
    const double w = size.width();
    const double h = size.height();
    QPainterPath land;
    land.moveTo(0, h * 0.72);
    land.cubicTo(w * 0.3, h * 0.62, w * 0.6, h * 0.8, w, h * 0.68);
    land.lineTo(w, h);
    land.lineTo(0, h);
    p.fillPath(land, QColor(58, 82, 44));
    p.setPen(QPen(QColor(200, 220, 235, 200), 2));
    p.drawLine(QPointF(0, h * 0.86), QPointF(w, h * 0.82));
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(int(h * 0.28));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRectF(16, 8, w - 32, h * 0.5), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Delvescope"));
    return pixmap;
}

QPixmap TfrmSplash::spearheadPicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // With the origin in the middle and the axes tilted, the shapes below are plain offsets along
    // the spearhead, and the blade's two edges mirror each other in y.
    p.translate(w / 2, h / 2);
    p.rotate(-12);
    // A leaf-shaped blade with a midrib and a socket, in weathered bronze.
    QPainterPath blade;
    blade.moveTo(w * 0.42, 0);
    blade.cubicTo(w * 0.1, -h * 0.28, -w * 0.12, -h * 0.24, -w * 0.2, -h * 0.06);
    blade.lineTo(-w * 0.2, h * 0.06);
    blade.cubicTo(-w * 0.12, h * 0.24, w * 0.1, h * 0.28, w * 0.42, 0);
    QLinearGradient bronze(0, -h * 0.25, 0, h * 0.25);
    bronze.setColorAt(0, QColor(190, 140, 70));
    bronze.setColorAt(0.5, QColor(120, 150, 110));
    bronze.setColorAt(1, QColor(110, 80, 40));
    p.setPen(QPen(QColor(70, 50, 20), 2));
    p.setBrush(bronze);
    p.drawPath(blade);
    p.setPen(QPen(QColor(230, 200, 140), 3));
    p.drawLine(QPointF(-w * 0.2, 0), QPointF(w * 0.38, 0));
    p.setPen(QPen(QColor(70, 50, 20), 2));
    p.setBrush(QColor(130, 95, 50));
    // At a width of 420 the socket runs from -176.4 to -79.8 while the blade's base lies at -84,
    // so the two overlap and no gap shows.
    p.drawRoundedRect(QRectF(-w * 0.42, -h * 0.05, w * 0.23, h * 0.1), 4, 4);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(-w * 0.33, 0), 3, 3);
    return pixmap;
}
