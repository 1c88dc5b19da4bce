#pragma once
// WendryDemo: the start-up window, the gauge, text and graph views, the
// about box, and every exchange with the compass that a button or menu
// starts. The views are the shared demo views; what is the Wendry's and
// the Corvane's own is here and in wendry_views.h.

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
#include "wendry/wendry_link.h"
#include "wendry/wendry_views.h"

class QAction;
namespace suite_help {
class Help;
}

namespace wendry {

class WendryProgram : public QObject {
    Q_OBJECT

public:
    explicit WendryProgram(demo_views::Dialogs& dialogs, QObject* parent = nullptr);
    ~WendryProgram() override;

    demo_ui::DemoSession& session() { return m_session; }
    WendryLink& link() { return m_link; }
    // The sequences' waits (tests let the simulator catch up instead).
    void setWaiter(demo_link::Waiter* waiter) { m_waiter.target = waiter ? waiter : &m_sessionWaiter; }
    // How the about box is shown; modal by default.
    void setAboutPresenter(std::function<void(demo_ui::AboutBox&)> present) { m_presentAbout = std::move(present); }

    void start();
    Model model() const { return m_model; }
    Orientation orientation() const { return m_orientation; }

    demo_ui::StartupWindow& startup() { return *m_startup; }
    demo_ui::InstrumentView* gauges() const { return m_gauges.get(); }
    demo_ui::TextView* textView() const { return m_text.get(); }
    demo_ui::GraphView* graph() const { return m_graph.get(); }
    const GaugesModel* gaugesModel() const { return m_gaugesModel.get(); }
    QString lastAboutText() const { return m_lastAbout; }
    suite_help::Help* help() const { return m_help.get(); }

    // The handlers, as the views' buttons and menus call them.
    void connectToCompass();
    void gaugesRun();
    void gaugesStop();
    void textRun();
    void textStop();
    void textFormat(int option);
    void graphMode(int index);
    void graphRunStop();
    void gaugesToGraph();
    void gaugesToText();
    void textToGauges();
    void textToGraph();
    void graphToGauges();
    void graphToText();
    void setOrientation(Orientation orientation, demo_ui::ViewWindow& from);
    void zero(ZeroAxis axis, demo_ui::ViewWindow& from);
    void about(demo_ui::ViewWindow& from, bool running);

private:
    struct ForwardingWaiter : demo_link::Waiter {
        demo_link::Waiter* target = nullptr;
        void delay(int ms) override { target->delay(ms); }
    };
    // The orientation and zero menus of one view.
    struct ViewMenus {
        QAction* orientation = nullptr;
        QAction* level = nullptr;
        QAction* upright = nullptr;
        QAction* zeroPitch = nullptr;
        QAction* zeroRoll = nullptr;
    };

    void buildViews();
    ViewMenus makeMenus(demo_ui::ViewWindow& view, bool zeroMenus);
    void updateMenus();
    void resetGauges();
    bool enterGraph(demo_ui::ViewWindow& from);
    void enterText(demo_ui::ViewWindow& from);
    bool returnToGauges(demo_ui::ViewWindow& from);
    void showGaugeLine(const std::string& line);

    demo_ui::DemoSession m_session;
    demo_ui::SessionWaiter m_sessionWaiter{m_session};
    ForwardingWaiter m_waiter;
    WendryLink m_link;
    Model m_model = Model::Wendry;
    Orientation m_orientation = Orientation::Level;
    bool m_zeroAvailableInGraph = false;
    std::function<void(demo_ui::AboutBox&)> m_presentAbout;
    QString m_lastAbout;

    std::unique_ptr<suite_help::Help> m_help;
    std::unique_ptr<demo_ui::StartupWindow> m_startup;
    std::unique_ptr<demo_ui::InstrumentView> m_gauges;
    std::unique_ptr<demo_ui::TextView> m_text;
    std::unique_ptr<demo_ui::GraphView> m_graph;
    std::unique_ptr<GaugesModel> m_gaugesModel;
    ViewMenus m_gaugeMenus, m_textMenus, m_graphMenus;
    demo_ui::LineStream* m_gaugeStream = nullptr;
    demo_ui::LineStream* m_textStream = nullptr;
    demo_ui::LineStream* m_graphStream = nullptr;
};

}  // namespace wendry
