// Answers the modal windows of a test: while it lives, each new modal
// window (the active modal widget) is handed once to the test's handler,
// from the event loop of that window, which the handler closes (a click,
// a key, done()).
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qztest {

class Repondeur {
public:
    explicit Repondeur(std::function<void(QWidget*)> reponse) : reponse_(std::move(reponse)) { planifier(); }
    int Nombre() const { return static_cast<int>(vus_.size()); }

private:
    // A fresh single shot each time: a timer whose handler is running does
    // not fire again in the nested loop of a window the handler opens.
    void planifier() { QTimer::singleShot(0, &contexte_, [this] { tick(); }); }

    void tick()
    {
        planifier();
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        for (const auto& v : vus_)
            if (v == w)
                return;
        vus_.emplace_back(w);
        reponse_(w);
    }

    std::function<void(QWidget*)> reponse_;
    std::vector<QPointer<QWidget>> vus_;
    QObject contexte_;
};

} // namespace qztest
