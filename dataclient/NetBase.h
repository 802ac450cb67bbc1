// The client-side copy of one base of the data server: its files, its tables
// (by number, from 0, in declaration order), its control object (file 0), its
// work session, its version and its state flags.
//
// Declaring the tables of a version: a derived base overrides DeclarerTables
// and creates there each table (`new TMaTable(this, &handle, taille, ".CIV",
// ".CIV", true)` or CreerTable for a plain TNetXi); the base owns them.
// ChangerVersion re-declares the tables when the version's first three parts
// change, keeping each table's numbering state under its name.
//
// Loading from the data server (the whole-base stream, once decompressed):
// a 256-byte short string holding the base's file name, then one
// size-prefixed image (int32 size, bytes) per file of the base in file order:
// the control file first, then each table's file. ChargerFluxServeur reads it;
// a size-0 image leaves that file untouched. Each image is read in the format
// its first bytes or extension choose (dataclient/NetFichier.h): a table's
// in the old format (dataclient/NetXi.h); the control file's in the format
// the product registers for ".SMP" files, which reads the preferences and
// declares the tables (ChangerVersion). Once the whole stream is read
// without error, each table's after-load step (FaireApresChargementFichier,
// the default creations of the timetable tables) runs once, in table order.
#pragma once

#include "dataclient/NetDonnee.h"
#include "dataclient/NetFichier.h"
#include "runtime/ErreurPossedee.h"
#include "runtime/Stream.h"
#include "runtime/Version.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TNetXi;
class TTableXi;
using TypeHandleXi = TTableXi*;

// ---------------------------------------------------------------------------
// Work session: one modified flag per base, announced on every change.

class ISessionDeTravail {
public:
    virtual void DefinirProprietaire(int32_t valeur) = 0;
    virtual void EffacerModification() = 0;
    virtual void SignalerModification() = 0;
    virtual bool Modifie() = 0;

protected:
    ~ISessionDeTravail() = default;
};

class TNetSessionDeTravail : public TObjetAbonnant, public ISessionDeTravail {
    QZ_CLASSE(TNetSessionDeTravail)
    TNetSessionDeTravail() = default;
    // Whether signalled changes set the flag; false here.
    virtual bool SuiviActif() { return false; }
    void DefinirProprietaire(int32_t valeur) override { proprietaire_ = valeur; }
    void EffacerModification() override;
    void SignalerModification() override;
    bool Modifie() override { return modifie_; }
    // The event sent on each change of the flag (parameter: the session).
    static TypeEventId EvSessionModifiee();

private:
    int32_t proprietaire_ = 0;
    bool modifie_ = false;
};

// ---------------------------------------------------------------------------
// The base.

// The version of the base being read (table units choose their network
// layout by it).
TypeVersion& VersionBaseLue();

// State flags of a base.
enum : int { EtatChargement = 0, EtatFichierAbsentPermis = 4, EtatEnvoiPartiel = 6, EtatChargementServeur = 7 };

struct TypeEventsNetBase {
    TypeEventId AvantCharger = 0, ApresCharger = 0, ChargementFichier = 0, SauvegardeFichier = 0, NomFichierModifie = 0,
                AvantSauverBase = 0, ApresSauverBase = 0, AvantRestaurerBase = 0, ApresRestaurerBase = 0,
                AvantLibererBaseSauvee = 0, ApresLibererBaseSauvee = 0;
};
const TypeEventsNetBase& EventsNetBase();

// Options of a base verification: one bit per table (table number + 1),
// set for the tables whose verification failed.
class TOptionsVerificationBase : public TOptionsVerification {
public:
    TOptionsVerificationBase(TNetBase& base, const TOptionsVerification& options);
    TNetBase& Base;
    std::vector<bool> TablesEnErreur;
};

class TNetBase : public TObjetEvent, public IVerifiable {
    QZ_CLASSE(TNetBase)
    using FabriqueSession = std::function<std::unique_ptr<TNetSessionDeTravail>()>;
    using FabriqueControle = std::function<std::unique_ptr<TNetControleBase>(TNetBase*)>;

    explicit TNetBase(FabriqueSession session = {}, FabriqueControle controle = {}, uint8_t masqueOptions = 0xFF);
    ~TNetBase() override;

    // Passes the data-changed event of its data objects on.
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override;

    virtual void DeclarerTables(const TypeVersion&) {}
    // The version written in file headers (the null version here).
    virtual TypeVersion EnteteFichier() { return {}; }
    virtual TErreurPossedee ParametresUtilisateurParDefaut() { return nullptr; }
    virtual TErreurPossedee LireParametresUtilisateur(IFormatter&) { return nullptr; }
    virtual TErreurPossedee EcrireParametresUtilisateur(IFormatter&) { return nullptr; }

    // Declares the tables again for another version (see the header comment).
    void ChangerVersion(const TypeVersion& version);
    const TypeVersion& Version() const { return version_; }

    // Frees every table and every file but the control file. A derived base
    // whose Xi handle variables are its own members calls it from its
    // destructor, so that the tables go before the variables they clear.
    void SupprimerTables() { viderTablesEtFichiers(); }

    // A plain TNetXi joined to this base (automatic numbering masked).
    TNetXi* CreerTable(TypeHandleXi* handle, int32_t tailleArticle, const std::string& nom, const std::string& cle,
                       bool numerotation);
    // Option mask applied to the automatic numbering of new tables.
    uint8_t MasqueOptions() const { return masque_; }

    int32_t NombreTables() const { return static_cast<int32_t>(tables_.size()); }
    // The table at position n; nullptr when n is out of range.
    TCustomNetTable* TableParNumero(int32_t n) const;
    TCustomNetDonnee* DonneeParNom(const std::string& nom) const;
    TNetFichier* FichierParNom(const std::string& cle) const;
    TNetFichier* FichierParIndice(int32_t i) const;
    int32_t NombreFichiers() const { return static_cast<int32_t>(fichiers_.size()); }
    int32_t IndiceFichier(const TNetFichier* f) const;
    TNetControleBase& Controle() const { return *controle_; }

    void AjouterEtat(int etat);
    void RetirerEtat(int etat);
    bool ContientEtat(int etat) const { return (etat_ >> etat) & 1; }

    TErreurPossedee Charger(IFormatter* f);
    // Reads the whole-base stream (see the header comment).
    TErreurPossedee ChargerFluxServeur(Stream& flux);
    // Writes the whole-base stream in the same layout.
    TErreurPossedee EcrireFluxServeur(Stream& flux);
    TErreurPossedee Sauvegarder(IFormatter* f);
    bool Renommer(const std::string& nom, bool sauver);
    // Deletes the base's own files on disk (a missing file counts as
    // deleted; stops at the first failure), then, when all went, the ".SPR"
    // file named like the base. Files of other programs or bases that only
    // share the base's name are left alone.
    bool SupprimerFichiers();
    const std::string& NomFichier() const { return nomFichier_; }

    void SauverBase();
    void RestaurerBase(bool garder);
    void LibererBaseSauvee();
    void ReinitialiserTables();
    void LibererDonneesTables();
    void ValeursParDefautTables();
    void EmpilerPositions();
    void DepilerPositions();

    // The size-prefixed user-information block.
    TErreurPossedee LireInfosUtilisateurDansStream(Stream& flux);
    TErreurPossedee EcrireInfosUtilisateurDansStream(Stream& flux);

    ISessionDeTravail& Session();
    TNetSessionDeTravail& ObjetSession();

    // IVerifiable, through the base's verifier object; Verifier checks every
    // table (positions saved and restored), each error under "TNetBase.Verifier
    // : Erreur de vérification" and its table marked. The base registers with
    // the verification service while it lives.
    [[nodiscard]] TErreurPossedee Verifier(TOptionsVerification* options) override;
    void DesactiverVerification(TOptionsVerification* o, TResultat* e) override { verifiable().DesactiverVerification(o, e); }
    TypeOptionsVerification GetOptions(TypeGenreVerification g) override { return verifiable().GetOptions(g); }
    void SetOptions(TypeGenreVerification g, TypeOptionsVerification o) override { verifiable().SetOptions(g, o); }
    bool GetVerificationActive() override { return verifiable().GetVerificationActive(); }
    void SetVerificationActive(bool a) override { verifiable().SetVerificationActive(a); }
    void AjouterOptions(TypeGenreVerification g, TypeOptionsVerification o) override { verifiable().AjouterOptions(g, o); }
    void RetirerOptions(TypeGenreVerification g, TypeOptionsVerification o) override { verifiable().RetirerOptions(g, o); }
    [[nodiscard]] virtual TErreurPossedee TraiterAvantVerifier() { return nullptr; }
    [[nodiscard]] virtual TErreurPossedee TraiterApresVerifier() { return nullptr; }
    // Reports the gathered errors of a pass; nothing here.
    virtual void SignalerErreursVerification(TErreur*) {}

    // Called by the data objects and tables themselves.
    TNetFichier* EnregistrerDonnee(TCustomNetDonnee* d, const std::string& cle);
    void RetirerDonnee(TCustomNetDonnee* d);
    void AjouterTable(TCustomNetTable* t);

private:
    struct MoinsTexte {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    void viderTablesEtFichiers();
    TCustomVerifiable& verifiable();
    std::unique_ptr<TCustomVerifiable> verifiable_;

    FabriqueSession fabriqueSession_;
    std::unique_ptr<TNetSessionDeTravail> session_;
    TNetControleBase* controle_ = nullptr;
    uint8_t etat_ = 0;
    uint8_t masque_ = 0xFF;
    bool sauvee_ = false;
    TypeVersion version_;
    std::string nomFichier_;
    std::vector<std::unique_ptr<TNetFichier>> fichiers_;
    std::map<std::string, TCustomNetDonnee*, MoinsTexte> noms_;
    std::vector<std::unique_ptr<TCustomNetTable>> tables_;
};

// Module initialisation: allocates the event ids of this layer once (in a
// fixed order: session, data objects, tables, base, then files), registers
// the formatter classes of this layer and the modification commands.
void InitialiserNetBase();
