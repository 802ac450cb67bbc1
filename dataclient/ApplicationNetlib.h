// The application layer of the network bases: the bases by index, and the
// two routines through which every change of the timetable base goes.
//
// Local change (model operation):
//   TGardeTraitement garde(code);                  // dataclient/SupTraitement.h
//   if (HorsModeExclusif())                         // the data client's state
//       ok = EnvoyerRequeteAuServeur(code, identifiant, taille, donnees, false, &reponse, sizeof reponse);
//   else
//       ...change the table locally (TNetXi::Creer/Modifier/Detruire)...
//   FicheGlobales()->SignalerModificationSession(); // dataclient/EcrGlobale.h
// While the request waits, the data client pumps the event loop, so the
// orders the server pushes for the change are applied first.
//
// Pushed change: the data client hands the payload of each modification order
// (kind u8, table number i32, identifier i32, record data) to
// AppliquerOrdreModif, which applies it to the current base's table of that
// number once the base is loaded (BaseLue(), dataclient/NetFichier.h).
#pragma once

#include "runtime/ApplicationOstral.h"
#include "runtime/ErreurPossedee.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TNetBase;
class TResultat;

// The synchronous request of the data client: request code, value, data,
// whether to show the waiting window, answer buffer and its size. Returns the
// server's result (false when not connected, busy, disconnected during the
// wait, or the answer does not fit).
using TypeRequeteSynchrone = std::function<bool(uint32_t requete, uint32_t valeur, uint32_t taille,
                                                const void* parametre, bool attente, void* reponse,
                                                uint32_t tailleReponse)>;
// Installed by the data client's binding (dataclient/LiaisonClientDonnees.h)
// when the data client exists; empty (the default) means no data client.
void DefinirClientRequetes(TypeRequeteSynchrone requete);
bool ClientRequetesDefini();

bool EnvoyerRequeteAuServeur(uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                             bool afficherAttente, void* reponse = nullptr, uint32_t tailleReponse = 0);

// What became of a pushed order.
enum class TypeResultatOrdre { Applique, BaseNonChargee, TailleInvalide, TableInconnue, ErreurTable };
struct [[nodiscard]] TResultatOrdreModif {
    TypeResultatOrdre Resultat = TypeResultatOrdre::Applique;
    // The order's head as read (zero when the order is shorter than its head).
    uint8_t Genre = 0;
    int32_t NumeroTable = 0;
    int32_t Identifiant = 0;
    uint32_t Taille = 0;
    std::string NomTable;     // the table's name when it exists
    TErreurPossedee Erreur;   // what the table answered (ErreurTable)

    // Refused or failed while a base is loaded: the server applied a change
    // that this copy of the base does not hold.
    bool Refuse() const
    {
        return Resultat != TypeResultatOrdre::Applique && Resultat != TypeResultatOrdre::BaseNonChargee;
    }
    // The line that reports a refused order: table, kind, identifier, reason.
    std::string Texte() const;
};
// Applies one pushed order (see above). A refused order is traced at level 1
// of the network trace with Texte(); the caller logs it and, the copy of the
// base no longer matching the server's, loads the base again.
TResultatOrdreModif AppliquerOrdreModif(const void* parametre, uint32_t taille);

// Payload bounds of a modification order: 9-byte head, at most 2048 data bytes.
constexpr uint32_t TailleMinOrdreModif = 9;
constexpr uint32_t TailleMaxOrdreModif = 9 + 2048;


// The base-read flag (BaseLue()) as the application layers set and ask it.
void DefinirBaseChargee(bool chargee);
bool BaseEstChargee();

// Index of the current base (0, the timetable base).
int32_t& IndiceBaseCourante();
// Hook run after each applied order (installed by the globals module).
std::function<void()>& CrochetApresOrdreModif();
// Hook run before a valid order reaches its table, for what must be done
// on the base as it stands before the change (installed by the model).
std::function<void()>& CrochetAvantOrdreModif();

// Receives the verification service's events: a verification error goes to
// AfficherErreurBase (shown by the product's class).
class TApplicationDBOstral : public TApplicationOstral {
    QZ_CLASSE(TApplicationDBOstral)
    // Subscribes to the verification service's errors.
    TApplicationDBOstral();
    ~TApplicationDBOstral() override;
    // The verification-error event goes to AfficherErreurBase.
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override;
    virtual void AfficherErreurBase(TObject* /*verifiable*/, TResultat* /*erreur*/) {}
    virtual void EtatServiceModifie(TObject* /*service*/) {}
};

// Owner of the network bases, by index; entry 0 is the timetable base.
class TApplicationNetlib : public TApplicationDBOstral {
    QZ_CLASSE(TApplicationNetlib)
    TApplicationNetlib();
    ~TApplicationNetlib() override;

    void Initialize() override;
    // Frees every base in index order, then the inherited finalisation.
    void Finalize() override;
    // The base of that index, created (CreerBase) on first use.
    TNetBase* NetBase(int32_t index);
    bool BaseExiste(int32_t index) const;
    int32_t NombreBases() const { return static_cast<int32_t>(bases_.size()); }
    // Start and end of the processing of a request by the data server.
    virtual void DebutRequeteServeur() {}
    virtual void FinRequeteServeur() {}

protected:
    virtual std::unique_ptr<TNetBase> CreerBase() = 0;
    void LibererBases();

private:
    std::vector<std::unique_ptr<TNetBase>> bases_;
};

// The application object as TApplicationNetlib (nullptr when none is alive).
TApplicationNetlib* GetApplicationNetlib();
// The application's base of that index; nullptr without an application.
TNetBase* BaseReseauParIndex(int32_t index);
bool BaseExiste(int32_t index);
// The current base (IndiceBaseCourante()).
TNetBase* BaseReseauCourante();
