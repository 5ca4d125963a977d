#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QRect>

struct xcb_connection_t;

// The windows of every program on the X display, as the display has them: Qt tells a program
// of its own windows only. It watches the windows straight below the root (a window manager's
// frames, or the programs' windows without one) and leaves out those kept out of a window
// manager's hands (menus, lists, tool tips). Off X (the tests' offscreen platform) it watches
// nothing and tells nothing.
class DisplayWindows : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit DisplayWindows(QObject *parent = nullptr);
    ~DisplayWindows() override;

    // Whether the display is watched.
    bool active() const { return m_c != nullptr; }
    // The window straight below the root that holds `window` (its window manager's frame, or
    // the window itself); 0 when it is not on the display.
    quintptr topLevelOf(quintptr window) const;
    // Where a window straight below the root lies on the screen, its border included; empty
    // when it is gone.
    QRect frameOf(quintptr window) const;

Q_SIGNALS:
    // A window has been mapped; `frame` is where it lies.
    void shown(quintptr window, const QRect &frame);
    // A window has moved, been resized or restacked.
    void moved(quintptr window, const QRect &frame);
    // A window has been unmapped or destroyed.
    void hidden(quintptr window);

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool isRoot(quint32 window) const { return m_roots.contains(window); }

    xcb_connection_t *m_c = nullptr;
    QList<quint32> m_roots;
};
