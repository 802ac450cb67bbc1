// The globals module: the subscriber through which the application follows
// the network base (the work session's modified state, reading and writing
// progress), and SignalerModificationSession, which every change of the
// model calls last. Also the family display switches and the EGA colours.
#pragma once

#include "runtime/ObjetEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TNetBase;

class TFicheGlobales : public TObjetAbonne {
    QZ_CLASSE(TFicheGlobales)
    TFicheGlobales();
    ~TFicheGlobales() override;

    // Signals a change to the current base's work session.
    void SignalerModificationSession();
    // Session modified: the base file's modified state follows the session;
    // reading/writing a file: progress (position of the file, file count).
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override;
    // Subscribes to a base's session and progress events.
    void SuivreBase(TNetBase& base);

    // State of the base file as the screens show it.
    bool FichierModifie() const { return fichierModifie_; }
    // Run when the session becomes clean (the base parameters clear their flag).
    std::function<void()> SessionPropre;

private:
    bool fichierModifie_ = false;
    std::vector<TNetBase*> suivies_;
};

// The module (nullptr until created by the application).
TFicheGlobales* FicheGlobales();
void CreerFicheGlobales();
void LibererFicheGlobales();

// Module start: installs the after-push hook (SignalerModificationSession).
void InitialiserEcrGlobale();

// Seven family display switches, each 1 by default (stored in the user
// parameters).
std::array<int32_t, 7>& AffichageFamilles();
void InitialiserAffichageFamilles();

// The 16 EGA colours as 0x00BBGGRR.
const std::array<uint32_t, 16>& CouleursEGA();
