// Data objects and tables of a network base (dataclient/NetBase.h).
//
// A data object has a name in its base (for a table, its identifier such as
// ".CIV"), belongs to one base and lives in one file of it. It reads itself
// from a formatter in two steps (LireEntete, LireDonnee), writes itself the
// same way, and can check a file's content against memory (VerifierFichier).
// Each pass is announced to the object's subscribers before and after it.
//
// A table (TCustomNetTable) adds fixed-size network records, the sorted list
// of free record identifiers, and the entry point for the modification
// records that the data server pushes (TraiterModification). The tables of
// the timetable are TNetXi (dataclient/NetXi.h).
#pragma once

#include "datastore/Index.h"
#include "datastore/Verification.h"
#include "messaging/BaseUtilisateurs.h"
#include "runtime/Erreur.h"
#include "runtime/ErreurPossedee.h"
#include "runtime/ObjetEvent.h"
#include "runtime/Serialisation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TNetBase;
class TNetFichier;

// Kind of a modification record: TypeGenreModif (GM_Creation 0,
// GM_Modification 1, GM_Suppression 2), shared with the user base.

// Largest network record a modification record carries.
constexpr int32_t TailleMaxDonneesModif = 2048;

// The modification record that a pushed order becomes (AppliquerOrdreModif,
// dataclient/ApplicationNetlib.h) and that a table applies.
struct TypeEnregistrementModif {
    uint8_t Entete[20] = {};  // zero; nothing reads it
    uint8_t Genre = 0;        // TypeGenreModif
    int32_t NumeroTable = 0;  // the table's position in its base
    int32_t Identifiant = 0;  // identifier of the article
    uint8_t Donnees[TailleMaxDonneesModif] = {}; // network record (table's size used)
};


// The stop-reading flag of the network tables: set when a file of the base
// fails to load, so that every table still reading stops at its next article.
bool& ArretLectureReseau();

// Event ids of the data objects and tables (allocated by InitialiserNetBase,
// dataclient/NetBase.h). Sender: the object; parameter: the object, or for
// EvTableArticleLu nullptr.
struct TypeEventsNetDonnee {
    TypeEventId AvantLireDonnee = 0, AvantEcrireDonnee = 0, ApresLireDonnee = 0, ApresEcrireDonnee = 0,
                AvantVerifierDonnee = 0, ApresVerifierDonnee = 0, ModificationDonnee = 0;
    TypeEventId TableArticleLu = 0, TableApresChargement = 0, TableAvantModification = 0,
                TableApresModification = 0, TableDemande0 = 0, TableDemande1 = 0, TableDemande2 = 0,
                TableDemande3 = 0;
};
const TypeEventsNetDonnee& EventsNetDonnee();

class TCustomNetDonnee : public TObjetEvent {
    QZ_CLASSE(TCustomNetDonnee)
    // Joins the base: the file whose extension is `cle` (created when the
    // base has none) and the base's name map; then Initialiser runs (call it
    // from the most derived constructor: see TCustomNetTable).
    TCustomNetDonnee(TNetBase* base, std::string nom, const std::string& cle);
    ~TCustomNetDonnee() override;

    const std::string& Nom() const { return nom_; }
    TNetBase* Base() const { return base_; }
    TNetFichier* Fichier() const { return fichier_; }
    int32_t NumeroTable() const { return numeroTable_; }
    void DefinirNumeroTable(int32_t n) { numeroTable_ = n; }
    void DetacherFichier() { fichier_ = nullptr; }

    // Partial sending: while on, a table writes only the records marked for
    // sending.
    bool EnvoiPartiel() const { return envoiPartiel_; }
    void SetEnvoiPartiel(bool actif);
    virtual void ActiverEnvoiPartiel() {}
    virtual void DesactiverEnvoiPartiel() {}

    virtual TErreurPossedee LireEntete(IFormatter& f) = 0;
    virtual TErreurPossedee LireDonnee(IFormatter& f) = 0;
    virtual TErreurPossedee TraiterAvantLire();
    virtual TErreurPossedee TraiterApresLire();
    virtual TErreurPossedee EcrireEntete(IFormatter& f) = 0;
    virtual TErreurPossedee EcrireDonnee(IFormatter& f) = 0;
    virtual TErreurPossedee TraiterAvantEcrire();
    virtual TErreurPossedee TraiterApresEcrire();
    virtual TErreurPossedee VerifierEntete(IFormatter& f) = 0;
    virtual TErreurPossedee VerifierDonnees(IFormatter& f) = 0;
    virtual TErreurPossedee TraiterAvantVerifier();
    virtual TErreurPossedee TraiterApresVerifier();
    virtual void Initialiser() {}
    // The object's verification switch and options (made on first use).
    TCustomVerifiable& Verifiable();
    void DesactiverVerification() { Verifiable().SetVerificationActive(false); }
    // Verifies the object's content (nothing here); TNetXi checks its records.
    [[nodiscard]] virtual TErreurPossedee Verifier(TOptionsVerification*) { return nullptr; }
    // A modification command for this object: nothing here.
    virtual TResultat* TraiterCommande(TObject* /*commande*/) { return nullptr; }

    // Passes: each runs its before-step, header, data and after-step in this
    // order; returned errors are informational, exceptions pass on.
    void Ecrire(IFormatter& f);
    void Lire(IFormatter& f);
    // Header check, then (only when it passed) data check, each error under
    // "<class>.VerifierFichier : Erreur sur vérification de la donnée '<nom>'".
    TErreurPossedee VerifierFichier(IFormatter& f);

protected:
    void notifier(TypeEventId ev) { Notifier(ev, this); }

private:
    TNetBase* base_ = nullptr;
    TNetFichier* fichier_ = nullptr;
    std::unique_ptr<TCustomVerifiable> verifiable_;
    std::string nom_;
    int32_t numeroTable_ = -1;
    bool envoiPartiel_ = false;
};

class TCustomNetTable;

// A merge request handed to the tables: its kind, the source and target
// tables, and its result (a success while all goes well).
struct TypeDemandeFusion {
    uint8_t Genre = 0;
    TCustomNetTable* Source = nullptr;
    TCustomNetTable* Cible = nullptr;
    TErreurPossedee Resultat;
};

// Information a table hands over across a change of version of its base.
class TInfoCustomNetTable {
public:
    virtual ~TInfoCustomNetTable() = default;
};

class TCustomNetTable : public TCustomNetDonnee {
    QZ_CLASSE(TCustomNetTable)
    // Joins the base's table list (which gives the table its number and owns
    // it from now on).
    TCustomNetTable(TNetBase* base, int32_t tailleArticle, std::string nom, const std::string& cle, bool numerotation);
    ~TCustomNetTable() override;

    int32_t TailleArticle() const { return tailleArticle_; }
    // The free identifiers of the table, sorted, each once.
    TTableauIndices& IdentifiantsLibres() { return libres_; }
    uint8_t* Tampon() { return tampon_.data(); }
    bool Numerotation() const { return numerotation_; }

    void Initialiser() override;
    // After-read notification, then ValeursParDefaut when it gave no error.
    TErreurPossedee TraiterApresLire() override;

    // Merge requests: kinds outside the table's merge kinds ({1, 3} at
    // creation) answer 0; kind 0 goes to TraiterDemande1, others to
    // TraiterDemande2. A request's handler hands the request's result back
    // (it leaves the request).
    uint8_t GenresFusion() const { return genresFusion_; }
    void DefinirGenresFusion(uint8_t masque) { genresFusion_ = masque; }
    virtual TErreurPossedee TraiterFusion(int32_t a, TypeDemandeFusion& demande);
    virtual TErreurPossedee FusionnerArticle(TCustomNetTable& source, TypeDemandeFusion& demande);
    virtual TErreurPossedee TraiterDemande0(int32_t a, TypeDemandeFusion& demande);
    virtual TErreurPossedee TraiterDemande1(int32_t a, TypeDemandeFusion& demande);
    virtual TErreurPossedee TraiterDemande2(int32_t a, TypeDemandeFusion& demande);
    virtual TErreurPossedee TraiterDemande3(int32_t a, TypeDemandeFusion& demande);
    // Adds `resultat` under the request's "Erreur pendant la fusion".
    static void AjouterErreurFusion(TypeDemandeFusion& demande, TErreurPossedee resultat);

    virtual int32_t TraiterAvantModification(const uint8_t* tampon, void* article, uint8_t genre);
    virtual int32_t TraiterApresModification(const uint8_t* tampon, void* article, uint8_t genre);
    virtual int32_t TraiterModificationSignalee(uint8_t) { return 0; }
    virtual int32_t TraiterModificationSignaleeSuite(uint8_t) { return 0; }
    virtual TErreurPossedee FaireApresChargementFichier();
    virtual void SauverInfos(TInfoCustomNetTable&) {}
    virtual void RestaurerInfos(TInfoCustomNetTable&) {}
    virtual std::unique_ptr<TInfoCustomNetTable> CreerInfos() { return nullptr; }
    virtual int32_t NombreArticles() = 0;
    // Copies the record data into the table's buffer unless it is a deletion.
    // The error says why the table refused the change (the caller must
    // look at it: a refused pushed order leaves this copy out of step).
    virtual TErreurPossedee TraiterModification(const TypeEnregistrementModif& m);
    virtual void SignalerModification(uint8_t genre) = 0;
    virtual void ValeursParDefaut() {}
    virtual void EmpilerPosition() {}
    virtual void DepilerPosition() {}
    virtual TErreurPossedee SauverTable();
    virtual TErreurPossedee RestaurerTable(bool garder);
    virtual TErreurPossedee LibererTableSauvee();
    virtual void ReinitialiserDonnees() = 0;
    virtual void LibererDonnees() = 0;
    virtual int32_t TraiterArticleLu(const uint8_t* tampon, void* article);

private:
    int32_t positionCourante_ = -1;
    uint8_t genresFusion_ = (1u << 1) | (1u << 3);
    int32_t tailleArticle_ = 0;
    bool numerotation_ = false;
    TTableauIndices libres_;
    std::unique_ptr<TTableauIndices> sauvee_;
    std::vector<uint8_t> tampon_;
};
