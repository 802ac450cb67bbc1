// Text forms of durations. The debugging form (used in traces):
//   NaN "NAN", infinities "+ infini" / "- infini", zero "0", otherwise the
//   number (15 significant digits, decimal ".") then " soit" and its parts:
//   1.5 -> "1.5 soit 1 jour 12 heures", -0.25 -> "-0.25 soit-  6 heures".
// Reading takes the three special texts, or the number before the first
// blank (decimal "." only).
#pragma once

#include "runtime/Erreur.h"

#include <string>

class TErreurChaineEnDuree : public TErreur {
    QZ_CLASSE(TErreurChaineEnDuree)
    // "Impossible de convertir en durée la chaîne "<texte>"." and, when
    // `detail` is not empty, a blank and the detail.
    TErreurChaineEnDuree(const std::string& texte, const std::string& detail);
    explicit TErreurChaineEnDuree(TVierge v) : TErreur(v) {}
};

class TCustomFormateurDuree {
public:
    virtual ~TCustomFormateurDuree() = default;
    virtual std::string DureeEnChaine(double duree) = 0;
    // nullptr on success; otherwise a new error, owned by the caller. The
    // duration is set in both cases (NaN on failure).
    virtual TErreurChaineEnDuree* ChaineEnDuree(const std::string& texte, double& duree) = 0;
};

class TFormateurDureePourDebogage : public TCustomFormateurDuree {
public:
    std::string DureeEnChaine(double duree) override;
    TErreurChaineEnDuree* ChaineEnDuree(const std::string& texte, double& duree) override;
};

void InitialiserFormateurDuree();
