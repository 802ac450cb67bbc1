/*
 * Follows network bases and turns their events into the modified state shown by the screens and
 * into progress steps. A change takes the other direction: the hook installed at module start
 * marks the current base's session as modified, and EvSessionModifiee is what brings the session's
 * state back into fichierModifie_ through TraiterEvent. One instance, held in gFiche, serves the
 * whole module between CreerFicheGlobales and LibererFicheGlobales.
 */
#include "dataclient/EcrGlobale.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetBase.h"
#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/TracerModule.h"

#include <memory>

QZ_DEFINIR_CLASSE_ABSTRAITE(TFicheGlobales, TObjetAbonne)

namespace {
std::unique_ptr<TFicheGlobales> gFiche;
}

TFicheGlobales::TFicheGlobales()
{
    if (BaseExiste(0))
        SuivreBase(*BaseReseauParIndex(0));
}

TFicheGlobales::~TFicheGlobales()
{
    // Only the bases the application still holds can be left.
    TApplicationNetlib* app = GetApplicationNetlib();
    // The pointers in suivies_ are not owned and may outlive their bases, so they are only
    // compared, never dereferenced: the walk goes over the application's bases and unsubscribes
    // from those also found in the list. Without an application, nothing is touched.
    for (int32_t i = 0; app && i < app->NombreBases(); ++i)
        if (BaseExiste(i)) {
            TNetBase* b = BaseReseauParIndex(i);
            for (TNetBase* s : suivies_)
                if (s == b) {
                    b->ObjetSession().RetirerAbonne(this);
                    b->RetirerAbonne(this);
                }
        }
}

void TFicheGlobales::SuivreBase(TNetBase& base)
{
    // Two subscriptions are needed, as the session and the base are separate emitters; the
    // destructor undoes both.
    suivies_.push_back(&base);
    base.ObjetSession().AjouterAbonne(this, ListeUnEventId(TNetSessionDeTravail::EvSessionModifiee()));
    base.AjouterAbonne(this, ListeEventIds({EventsNetBase().ChargementFichier, EventsNetBase().SauvegardeFichier}));
}

void TFicheGlobales::SignalerModificationSession()
{
    if (TNetBase* base = BaseReseauCourante())
        base->Session().SignalerModification();
}

bool TFicheGlobales::TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre)
{
    if (event == TNetSessionDeTravail::EvSessionModifiee()) {
        if (auto* session = dynamic_cast<TNetSessionDeTravail*>(parametre)) {
            // SessionPropre runs before the state is updated, so a callback reading
            // FichierModifie() still sees the previous value. It runs at each event of an
            // unmodified session, even if the state was already false.
            if (!session->Modifie() && SessionPropre)
                SessionPropre();
            fichierModifie_ = session->Modifie();
        }
    } else if (event == EventsNetBase().ChargementFichier || event == EventsNetBase().SauvegardeFichier) {
        // Here the base is the emitter and the file the parameter, whereas the session event
        // carries its session as the parameter.
        auto* base = dynamic_cast<TNetBase*>(emetteur);
        auto* fichier = dynamic_cast<TNetFichier*>(parametre);
        if (base && fichier) {
            const bool lecture = event == EventsNetBase().ChargementFichier;
            AvancerProgression(
                TexteCle(lecture ? "EcrGlobalesLectureDeLaBaseEnCours" : "EcrGlobalesEcritureDeLaBaseEnCours"),
                base->IndiceFichier(fichier), base->NombreFichiers(), true);
        }
    }
    return true;
}

TFicheGlobales* FicheGlobales() { return gFiche.get(); }
void CreerFicheGlobales()
{
    if (!gFiche)
        gFiche = std::make_unique<TFicheGlobales>();
}
void LibererFicheGlobales() { gFiche.reset(); }

void InitialiserEcrGlobale()
{
    TracerModule("Initialisation du module EcrGlobale.");
    // The module is looked up at each call, so the hook can be installed before the module is
    // created and does nothing once it is released.
    CrochetApresOrdreModif() = [] {
        if (TFicheGlobales* f = FicheGlobales())
            f->SignalerModificationSession();
    };
    InitialiserAffichageFamilles();
}

std::array<int32_t, 7>& AffichageFamilles()
{
    static std::array<int32_t, 7> a{1, 1, 1, 1, 1, 1, 1};
    return a;
}

void InitialiserAffichageFamilles() { AffichageFamilles().fill(1); }

const std::array<uint32_t, 16>& CouleursEGA()
{
    // Blue is the high byte: 0x800000 at index 1 is dark blue, and 0x0000FF at index 4 is full
    // red.
    static const std::array<uint32_t, 16> c{0x000000, 0x800000, 0x008000, 0xFFFF00, 0x0000FF, 0x800080,
                                            0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF80,
                                            0x8080FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return c;
}
