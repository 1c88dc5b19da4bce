/*
 * Declares the object that owns the demo's session, link, windows, streams and menu actions. Its
 * public handlers are what the buttons and menus call, and they can also be called directly, with
 * accessors exposing the views, the compass model and the choices. The link's pauses go through a
 * forwarding waiter, so the waiter can be replaced after the link is built.
 */
#pragma once
// MirrakDemo: the start-up window, the compass, strip-chart and text views
// (the shared demo views), the about box, and the magnetometer's commands
// behind the buttons and menus. Moves between views send nothing.

#include <QObject>

#include <functional>
#include <memory>

#include "demo_ui/about_box.h"
#include "demo_ui/demo_session.h"
#include "demo_ui/graph_view.h"
#include "demo_ui/instrument_view.h"
#include "demo_ui/line_stream.h"
#include "demo_ui/startup_window.h"
#include "demo_ui/text_view.h"
#include "mirrak/mirrak_link.h"
#include "mirrak/mirrak_views.h"

namespace suite_help {
class Help;
}

class QAction;

namespace mirrak {

class MirrakProgram : public QObject {
    Q_OBJECT

public:
    // The compass view's readouts, top to bottom.
    enum Readout { HeadingBox = 0, XBox, YBox, ZBox, FieldBox };

    explicit MirrakProgram(demo_views::Dialogs& dialogs, QObject* parent = nullptr);
    ~MirrakProgram() override;

    demo_ui::DemoSession& session() { return m_session; }
    MirrakLink& link() { return m_link; }
    // Passing null restores the session's waiter, so the target is never left null after
    // construction.
    void setWaiter(demo_link::Waiter* waiter) { m_waiter.target = waiter ? waiter : &m_sessionWaiter; }
    void setAboutPresenter(std::function<void(demo_ui::AboutBox&)> present) { m_presentAbout = std::move(present); }
    suite_help::Help* help() const { return m_help.get(); }

    void start();
    demo_ui::StartupWindow& startup() { return *m_startup; }
    demo_ui::InstrumentView* compass() const { return m_compass.get(); }
    demo_ui::GraphView* graph() const { return m_graph.get(); }
    demo_ui::TextView* textView() const { return m_text.get(); }
    const CompassModel& compassModel() const { return m_compassModel; }
    Units compassUnits() const { return m_units; }
    bool zeroOn() const { return m_zeroOn; }
    QString lastAboutText() const { return m_lastAbout; }

    void connectToMagnetometer();
    void compassRun();
    void compassStop();
    void setCompassUnits(Units units);
    void graphUnits(int option);
    void graphRunStop();
    void textRun();
    void textStop();
    void toCompass(demo_ui::ViewWindow& from);
    void toGraph(demo_ui::ViewWindow& from);
    void toText(demo_ui::ViewWindow& from);
    void zero(bool on);
    void about(demo_ui::ViewWindow& from, bool running);

private:
    // This forwards each delay to target, which must be set before the link first pauses.
    struct ForwardingWaiter : demo_link::Waiter {
        demo_link::Waiter* target = nullptr;
        void delay(int ms) override { target->delay(ms); }
    };

    void buildViews();
    void resetCompass();
    void showRecord(const std::string& record);
    void updateMenus();

    // The order matters: m_sessionWaiter is built from m_session, and m_link from the session's
    // port and m_waiter, so these four must stay declared in this order.
    demo_ui::DemoSession m_session;
    demo_ui::SessionWaiter m_sessionWaiter{m_session};
    ForwardingWaiter m_waiter;
    MirrakLink m_link;
    CompassModel m_compassModel;
    // These are the compass view's units; the strip chart keeps its own mode.
    Units m_units = Units::Counts;
    bool m_zeroOn = false;
    std::function<void(demo_ui::AboutBox&)> m_presentAbout;
    QString m_lastAbout;

    std::unique_ptr<suite_help::Help> m_help;
    std::unique_ptr<demo_ui::StartupWindow> m_startup;
    std::unique_ptr<demo_ui::InstrumentView> m_compass;
    std::unique_ptr<demo_ui::GraphView> m_graph;
    std::unique_ptr<demo_ui::TextView> m_text;
    // These actions belong to the menus that hold them; this object does not delete them.
    QAction* m_counts = nullptr;
    QAction* m_milligauss = nullptr;
    QAction* m_zeroOnAction = nullptr;
    QAction* m_zeroOffAction = nullptr;
    // The streams are QObject children of this object and are deleted by Qt, not by unique_ptr.
    demo_ui::LineStream* m_compassStream = nullptr;
    demo_ui::LineStream* m_graphStream = nullptr;
    demo_ui::LineStream* m_textStream = nullptr;
};

}  // namespace mirrak
