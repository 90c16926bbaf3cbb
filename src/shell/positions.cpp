#include "shell/positions.h"

#include "shell/windows.h"

#include <QDir>
#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace lurm {

namespace {

const QString fileName = QStringLiteral("lurm.INI");
const char* const trackedProperty = "lurmNormalPlaceTracked";
const char* const normalProperty = "lurmNormalPlace";
const char* const normalExtraProperty = "lurmNormalExtra";

// The window as the user sees it: the MDI child around the content, or the top-level
// window. `extra` is what the frame adds to the content's size.
struct Frame {
    QWidget* content = nullptr;
    QWidget* outer = nullptr;
    QMdiSubWindow* child = nullptr;
    QSize extra{0, 0};
};

// What a top-level window that hosts the content (when there is no MDI area) adds to
// its size: the margins of its layout, or else whatever it shows around the content.
QSize hostExtra(const QWidget* host, const QWidget* content) {
    if (const QLayout* layout = host->layout()) {
        const QMargins m = layout->contentsMargins() + host->contentsMargins();
        return QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    if (host->isVisible())
        return (host->size() - content->size()).expandedTo(QSize(0, 0));
    return QSize(0, 0);
}

// What an MDI child's frame adds to its content's size as it is drawn now.
QSize marginsOf(const QMdiSubWindow* child) {
    const QMargins m = child->contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

Frame frameOf(QWidget* window) {
    Frame f;
    f.content = window;
    f.child = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (f.child) {
        f.outer = f.child;
        f.extra = marginsOf(f.child);
    } else {
        f.outer = window->window();
        if (f.outer != window)
            f.extra = hostExtra(f.outer, window);
    }
    return f;
}

// An MDI child keeps its normal geometry to itself while it is maximised, and bringing a
// closed child out of the maximised state would show it again. So its normal place is
// noted here as it changes, for savePosition to read.

class NormalPlaceTracker : public QObject {
public:
    explicit NormalPlaceTracker(QMdiSubWindow* child) : QObject(child) {
        child->installEventFilter(this);
    }

    // The frame's margins are noted with the geometry: a child maximised in a frame with
    // a menu bar draws no frame of its own, and its margins then read 0.
    static void noteIfNormal(QMdiSubWindow* child) {
        if (child->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
            return;
        child->setProperty(normalProperty, child->geometry());
        child->setProperty(normalExtraProperty, marginsOf(child));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            noteIfNormal(static_cast<QMdiSubWindow*>(watched));
        return false;
    }
};

void trackNormalPlace(QMdiSubWindow* child) {
    if (child->property(trackedProperty).toBool())
        return;
    child->setProperty(trackedProperty, true);
    new NormalPlaceTracker(child);
    NormalPlaceTracker::noteIfNormal(child);
}

// The outer window's frame position and size in its normal (not maximised) state.
QRect normalPlace(const Frame& f) {
    if (!f.child) {
        // Qt keeps the normal client geometry of a top-level window; its frame is taken
        // to lie around the client as it does now.
        const QRect client = f.outer->normalGeometry();
        const QPoint frameOffset = f.outer->geometry().topLeft() - f.outer->pos();
        return client.translated(-frameOffset);
    }
    if (!f.child->isMaximized())
        return f.child->geometry();
    const QRect noted = f.child->property(normalProperty).toRect();
    if (noted.isValid())
        return noted;
    // Never seen in its normal state: bring it out of the maximised state to read it,
    // and hide it again if it was already closed.
    const bool hidden = !f.child->isVisible();
    f.child->setWindowState(f.child->windowState() & ~Qt::WindowMaximized);
    const QRect place = f.child->geometry();
    if (hidden)
        f.child->hide();
    return place;
}

// What the frame adds to the content's size in the normal state.
QSize normalExtra(const Frame& f) {
    if (!f.child)
        return f.extra;
    if (f.child->isMaximized()) {
        const QSize noted = f.child->property(normalExtraProperty).toSize();
        if (noted.isValid())
            return noted;
    }
    return marginsOf(f.child);
}

void setMaximized(const Frame& f, bool maximized) {
    const Qt::WindowStates state = f.outer->windowState();
    if (maximized == bool(state & Qt::WindowMaximized))
        return;
    f.outer->setWindowState(maximized ? (state | Qt::WindowMaximized)
                                      : (state & ~Qt::WindowMaximized));
}

// Values as read from a section; anything missing or not a whole number is 0.
struct SavedPosition {
    bool maximize = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

int readWhole(const QSettings& settings, const QString& key) {
    bool ok = false;
    const int value = settings.value(key).toString().toInt(&ok);
    return ok ? value : 0;
}

SavedPosition readSection(const QString& section) {
    QSettings settings(positionsFilePath(), QSettings::IniFormat);
    SavedPosition saved;
    if (settings.status() != QSettings::NoError)
        return saved;
    settings.beginGroup(section);
    saved.maximize = settings.value(QStringLiteral("Maximize")).toString() == QLatin1String("Yes");
    saved.x = readWhole(settings, QStringLiteral("XPosit"));
    saved.y = readWhole(settings, QStringLiteral("YPosit"));
    saved.width = readWhole(settings, QStringLiteral("Width"));
    saved.height = readWhole(settings, QStringLiteral("Height"));
    return saved;
}

int toUnits(int pixels, qreal pixelsPerUnit) {
    return qRound(pixels / pixelsPerUnit);
}

int toPixels(int units, qreal pixelsPerUnit) {
    return qRound(units * pixelsPerUnit);
}

// A length in units back in pixels; a length that already is that many units keeps its
// exact pixels, so that a window saved at its designed size reopens at exactly that size.
int toPixels(int units, qreal pixelsPerUnit, int currentPixels) {
    if (toUnits(currentPixels, pixelsPerUnit) == units)
        return currentPixels;
    return toPixels(units, pixelsPerUnit);
}

void moveTo(const Frame& f, QPoint position) {
    f.outer->move(position);
}

void placeAt(const Frame& f, QPoint position, QSize contentSize) {
    const QSize size =
        contentSize.expandedTo(f.content->minimumSize()).boundedTo(f.content->maximumSize());
    f.outer->move(position);
    f.outer->resize(size + f.extra);
    // A hidden frame lays out its content only when shown; the resizer that runs next
    // needs the content's new size now.
    if (f.content != f.outer && f.content->size() != size)
        f.content->resize(size);
}

} // namespace

QSizeF dialogUnit(const QWidget* widget) {
    const QFontMetricsF metrics(widget->font());
    const qreal across = metrics.averageCharWidth() / 4;
    const qreal down = metrics.height() / 8;
    return QSizeF(across > 0 ? across : 1, down > 0 ? down : 1);
}

QString positionsFilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(fileName);
}

void restorePosition(QWidget* window, const QString& section, bool resizable) {
    const Frame f = frameOf(window);
    if (f.child)
        trackNormalPlace(f.child);
    const SavedPosition saved = readSection(section);
    if (saved.x == 0)
        return;
    if (!f.outer->isMaximized() && saved.y != 0) {
        const QSizeF unit = dialogUnit(window);
        const QPoint position(toPixels(saved.x, unit.width()), toPixels(saved.y, unit.height()));
        if (!resizable) {
            moveTo(f, position);
        } else if (saved.width > 0 && saved.height > 0) {
            const QSize size(toPixels(saved.width, unit.width(), window->width()),
                             toPixels(saved.height, unit.height(), window->height()));
            placeAt(f, position, size);
        }
        if (f.child) {
            // Saved in a larger frame, it may lie partly outside this one.
            keepWhole(f.child);
            NormalPlaceTracker::noteIfNormal(f.child);
        }
    }
    setMaximized(f, saved.maximize);
}

bool hasSavedPosition(const QString& section) {
    return readSection(section).x != 0;
}

void savePosition(QWidget* window, const QString& section) {
    const Frame f = frameOf(window);
    if (f.outer->isMinimized())
        return;
    const bool maximized = f.outer->isMaximized();
    const QRect normal = normalPlace(f);
    const QSize content = (normal.size() - normalExtra(f)).expandedTo(QSize(0, 0));
    const QSizeF unit = dialogUnit(window);

    QSettings settings(positionsFilePath(), QSettings::IniFormat);
    // A file that could not be parsed was read as empty; start it afresh.
    if (settings.status() != QSettings::NoError)
        settings.clear();
    settings.beginGroup(section);
    settings.setValue(QStringLiteral("Maximize"),
                      maximized ? QStringLiteral("Yes") : QStringLiteral("No"));
    settings.setValue(QStringLiteral("XPosit"), QString::number(toUnits(normal.x(), unit.width())));
    settings.setValue(QStringLiteral("YPosit"),
                      QString::number(toUnits(normal.y(), unit.height())));
    settings.setValue(QStringLiteral("Width"),
                      QString::number(toUnits(content.width(), unit.width())));
    settings.setValue(QStringLiteral("Height"),
                      QString::number(toUnits(content.height(), unit.height())));
    settings.endGroup();
    settings.sync();
}

} // namespace lurm
