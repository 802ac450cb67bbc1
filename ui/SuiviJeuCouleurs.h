// A skinned control's watch on the colour set of the skin data it holds:
// the control's action (repaint, or take its colours again) runs at each
// change of set. Destroyed with the control, before its widget part.
#pragma once

#include "ui/OLbsSkinData.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

class TSuiviJeuCouleurs {
public:
    TSuiviJeuCouleurs() = default;
    TSuiviJeuCouleurs(const TSuiviJeuCouleurs&) = delete;
    TSuiviJeuCouleurs& operator=(const TSuiviJeuCouleurs&) = delete;
    ~TSuiviJeuCouleurs() { QObject::disconnect(connexion_); }

    // Watches these skin data (none: stops watching).
    void Suivre(QObject* controle, TOLbsSkinData* donnees, std::function<void()> action)
    {
        if (donnees == donnees_ && connexion_)
            return;
        QObject::disconnect(connexion_);
        donnees_ = donnees;
        if (donnees)
            connexion_ = QObject::connect(donnees, &TOLbsSkinData::JeuCouleursChange, controle, std::move(action));
    }

private:
    TOLbsSkinData* donnees_ = nullptr;
    QMetaObject::Connection connexion_;
};
