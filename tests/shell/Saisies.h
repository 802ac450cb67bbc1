// Answers the in-place entries of a screen under test: each text is typed
// into the next entry field that opens (a text or a number field), then
// Return.
#pragma once

#include "ui/grille/ChampsSaisie.h"

#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

#include <deque>
#include <string>
#include <utility>

namespace qztest {

class Saisies {
public:
    explicit Saisies(std::deque<std::string> textes) : textes_(std::move(textes))
    {
        minuterie_.setInterval(1);
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            TChampsSaisieSimple* champ = ChampSaisieSimpleOuvert();
            if (!champ)
                champ = ChampSaisieNumeriqueOuvert();
            if (!champ || champ == dernier_ || !champ->isVisible() || textes_.empty())
                return;
            dernier_ = champ;
            champ->selectAll();
            QTest::keyClick(champ, Qt::Key_Backspace);
            QTest::keyClicks(champ, QString::fromStdString(textes_.front()));
            textes_.pop_front();
            QTest::keyClick(champ, Qt::Key_Return);
        });
        minuterie_.start();
    }
    bool Epuisees() const { return textes_.empty(); }

private:
    std::deque<std::string> textes_;
    QTimer minuterie_;
    TChampsSaisieSimple* dernier_ = nullptr;
};

} // namespace qztest
