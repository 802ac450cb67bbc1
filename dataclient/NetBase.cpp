/*
 * Keeps one base in memory: its files, the tables stored in them, and the state around loading,
 * saving, verifying and snapshotting them. Tables join from their own constructors through
 * EnregistrerDonnee and AjouterTable, which find or create the file, index the table by name and
 * number it. A load or save walks fichiers_ in order, starting with the control file at index 0,
 * and stops at the first error; ChangerVersion may replace the tables in the middle of a load.
 * Observers follow the work through events whose ids InitialiserNetBase allocates, so it has to
 * run first for those ids to be distinct.
 */
#include "dataclient/NetBase.h"

#include "dataclient/CommandeModification.h"
#include "dataclient/NetXi.h"
#include "datastore/XiEnBloc.h"
#include "runtime/SysUtils.h"
#include "runtime/TracerModule.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

QZ_DEFINIR_CLASSE_ABSTRAITE(TNetSessionDeTravail, TObjetAbonnant)
QZ_DEFINIR_CLASSE_ABSTRAITE(TNetBase, TObjetEvent)

namespace {

TypeEventsNetDonnee gEvDonnee;
TypeEventsNetBase gEvBase;
// Zero also means that the module is not initialised yet: InitialiserNetBase tests this id to
// decide whether to allocate the others.
TypeEventId gEvSession = 0;

} // namespace

const TypeEventsNetDonnee& EventsNetDonnee() { return gEvDonnee; }
const TypeEventsNetBase& EventsNetBase() { return gEvBase; }

// May be called repeatedly: the event ids are allocated on the first call only, while the file and
// command initialisers run on each call.
void InitialiserNetBase()
{
    if (gEvSession != 0) {
        InitialiserNetFichier();
        InitialiserCommandeModification();
        return;
    }
    TracerModule("Initialisation du module NetBase.");
    gEvSession = TObjetAbonnant::NouvelEventId();
    // The ids are handed out in the order of this list, so moving an entry changes the allocation
    // order that the header promises.
    for (TypeEventId* id : {&gEvDonnee.AvantLireDonnee, &gEvDonnee.AvantEcrireDonnee, &gEvDonnee.ApresLireDonnee,
                            &gEvDonnee.ApresEcrireDonnee, &gEvDonnee.AvantVerifierDonnee,
                            &gEvDonnee.ApresVerifierDonnee, &gEvDonnee.ModificationDonnee, &gEvDonnee.TableArticleLu,
                            &gEvDonnee.TableApresChargement, &gEvDonnee.TableAvantModification,
                            &gEvDonnee.TableApresModification, &gEvDonnee.TableDemande0, &gEvDonnee.TableDemande1,
                            &gEvDonnee.TableDemande2, &gEvDonnee.TableDemande3, &gEvBase.AvantCharger,
                            &gEvBase.ApresCharger, &gEvBase.ChargementFichier, &gEvBase.SauvegardeFichier,
                            &gEvBase.NomFichierModifie, &gEvBase.AvantSauverBase, &gEvBase.ApresSauverBase,
                            &gEvBase.AvantRestaurerBase, &gEvBase.ApresRestaurerBase, &gEvBase.AvantLibererBaseSauvee,
                            &gEvBase.ApresLibererBaseSauvee})
        *id = TObjetAbonnant::NouvelEventId();
    InitialiserNetFichier();
    InitialiserCommandeModification();
}

TypeVersion& VersionBaseLue()
{
    static TypeVersion v;
    return v;
}

// ---------------------------------------------------------------------------
// Work session

TypeEventId TNetSessionDeTravail::EvSessionModifiee() { return gEvSession; }

void TNetSessionDeTravail::EffacerModification()
{
    // Listeners hear about transitions only: clearing a flag that is already clear sends nothing.
    if (!modifie_)
        return;
    modifie_ = false;
    Notifier(gEvSession, this);
}

void TNetSessionDeTravail::SignalerModification()
{
    // SuiviActif returns false in this class, so the flag can only be set in a derived session
    // that overrides it.
    if (modifie_ || !SuiviActif())
        return;
    modifie_ = true;
    Notifier(gEvSession, this);
}

// ---------------------------------------------------------------------------
// Base

bool TNetBase::MoinsTexte::operator()(const std::string& a, const std::string& b) const
{
    // Names that CompareText finds equal share one entry, both in noms_ and in the saved table
    // states of ChangerVersion.
    return CompareText(a, b) < 0;
}

TNetBase::TNetBase(FabriqueSession session, FabriqueControle controle, uint8_t masqueOptions)
    : fabriqueSession_(std::move(session)), masque_(masqueOptions)
{
    // The raw pointer is taken before the move because fichiers_ becomes the owner; controle_ is
    // only a shortcut to fichiers_[0].
    std::unique_ptr<TNetControleBase> c = controle ? controle(this) : std::make_unique<TNetControleBase>(this);
    controle_ = c.get();
    fichiers_.push_back(std::move(c));
    TSingletonVerifiables::Ajouter(this);
}

TNetBase::~TNetBase()
{
    TSingletonVerifiables::Retirer(this);
    // Tables go while the files and the name map still exist, since the destructor of a data
    // object calls back into both.
    viderTablesEtFichiers();
    controle_ = nullptr;
    fichiers_.clear();
}

void TNetBase::viderTablesEtFichiers()
{
    // The tables are moved to a local first, so tables_ is already empty while their destructors
    // run and a lookup by number made from there finds nothing.
    auto tables = std::move(tables_);
    tables_.clear();
    tables.clear(); // each table leaves its file and the name map
    // Index 0 survives because controle_ points to it. With 4 files, indices 1 to 3 are erased.
    if (fichiers_.size() > 1)
        fichiers_.erase(fichiers_.begin() + 1, fichiers_.end());
}

bool TNetBase::TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre)
{
    // The event is sent again with the base as emitter, so an observer can subscribe to the base
    // alone instead of to each data object.
    if (event == gEvDonnee.ModificationDonnee)
        Notifier(event, parametre);
    return TObjetEvent::TraiterEvent(emetteur, event, parametre);
}

// Called from the TCustomNetDonnee constructor: the derived part of d does not exist yet and its
// fichier_ is not set, so listeners of the event sent here must not rely on either.
TNetFichier* TNetBase::EnregistrerDonnee(TCustomNetDonnee* d, const std::string& cle)
{
    // Data objects with the same key share one file; the first of them creates it under the base's
    // current name.
    TNetFichier* fichier = FichierParNom(cle);
    if (!fichier) {
        auto nouveau = std::make_unique<TNetFichier>(this, cle);
        nouveau->DefinirNomFichier(nomFichier_, false);
        fichier = nouveau.get();
        fichiers_.push_back(std::move(nouveau));
    }
    // With a duplicate name the newest object takes the entry; the older one stays alive but can
    // no longer be found by name.
    noms_[d->Nom()] = d;
    d->SAbonner(this, ListeUnEventId(gEvDonnee.ModificationDonnee));
    Notifier(gEvDonnee.ModificationDonnee, d);
    fichier->AjouterDonnee(d);
    // An object that joins while partial sending is on must be switched on here, because
    // AjouterEtat only reached the files present at that time.
    if (etat_ & (1u << EtatEnvoiPartiel))
        d->SetEnvoiPartiel(true);
    return fichier;
}

void TNetBase::RetirerDonnee(TCustomNetDonnee* d)
{
    auto it = noms_.find(d->Nom());
    // The entry may belong to a later object of the same name, so it is erased only if it still
    // points to d.
    if (it != noms_.end() && it->second == d)
        noms_.erase(it);
    d->SeDesabonner(this);
}

void TNetBase::AjouterTable(TCustomNetTable* t)
{
    // The number is the size before insertion, hence the table's index: the first table gets 0,
    // the third gets 2. TableParNumero relies on this match.
    t->DefinirNumeroTable(static_cast<int32_t>(tables_.size()));
    tables_.emplace_back(t);
}

TNetXi* TNetBase::CreerTable(TypeHandleXi* handle, int32_t tailleArticle, const std::string& nom,
                             const std::string& cle, bool numerotation)
{
    // The constructor has already given the table to tables_, so the caller receives a borrowed
    // pointer and must not delete it.
    return new TNetXi(this, handle, tailleArticle, nom, cle, numerotation);
}

TCustomNetTable* TNetBase::TableParNumero(int32_t n) const
{
    if (n < 0 || n >= NombreTables())
        return nullptr;
    return tables_[static_cast<size_t>(n)].get();
}

TCustomNetDonnee* TNetBase::DonneeParNom(const std::string& nom) const
{
    auto it = noms_.find(nom);
    return it == noms_.end() ? nullptr : it->second;
}

TNetFichier* TNetBase::FichierParNom(const std::string& cle) const
{
    for (size_t i = 0; i < fichiers_.size(); ++i)
        if (SameText(fichiers_[i]->Extension(), cle))
            return fichiers_[i].get();
    return nullptr;
}

TNetFichier* TNetBase::FichierParIndice(int32_t i) const
{
    return i >= 0 && i < NombreFichiers() ? fichiers_[static_cast<size_t>(i)].get() : nullptr;
}

int32_t TNetBase::IndiceFichier(const TNetFichier* f) const
{
    for (size_t i = 0; i < fichiers_.size(); ++i)
        if (fichiers_[i].get() == f)
            return static_cast<int32_t>(i);
    return -1;
}

void TNetBase::AjouterEtat(int etat)
{
    // etat_ has 8 bits, hence the range 0 to 7. Leaving early when the bit is already set also
    // keeps the files from being switched on twice.
    if (etat < 0 || etat > 7 || ContientEtat(etat))
        return;
    // For example, EtatEnvoiPartiel (6) sets 1 << 6, which is 64.
    etat_ = static_cast<uint8_t>(etat_ | (1u << etat));
    if (etat == EtatEnvoiPartiel)
        for (auto& f : fichiers_)
            f->ActiverEnvoiPartiel();
}

void TNetBase::RetirerEtat(int etat)
{
    if (etat < 0 || etat > 7 || !ContientEtat(etat))
        return;
    etat_ = static_cast<uint8_t>(etat_ & ~(1u << etat));
    if (etat == EtatEnvoiPartiel)
        for (auto& f : fichiers_)
            f->DesactiverEnvoiPartiel();
}

void TNetBase::ChangerVersion(const TypeVersion& version)
{
    // A version that differs only in its fourth part changes nothing, and version_ keeps its old
    // value.
    if (VersionsIdentiques(version, version_, 3))
        return;
    version_ = version;
    // Set before DeclarerTables runs, so that table code choosing a layout by this global sees the
    // new version.
    VersionBaseLue() = version;
    // The null version means a base without tables: they are freed and nothing is declared in
    // their place.
    const bool nulle = version.Parties[0] == 0 && version.Parties[1] == 0 && version.Parties[2] == 0;
    if (nulle) {
        viderTablesEtFichiers();
        return;
    }
    // States are matched by name, not by number, because a table may hold another position in the
    // new version. The state of a name that disappears is dropped, and a new name starts without
    // one.
    std::map<std::string, std::unique_ptr<TInfoCustomNetTable>, MoinsTexte> infos;
    for (auto& t : tables_)
        if (auto info = t->CreerInfos()) {
            t->SauverInfos(*info);
            infos[t->Nom()] = std::move(info);
        }
    // The old tables must be gone before the new ones are declared, otherwise numbering would not
    // restart at 0.
    viderTablesEtFichiers();
    DeclarerTables(version);
    for (auto& t : tables_) {
        auto it = infos.find(t->Nom());
        if (it != infos.end())
            t->RestaurerInfos(*it->second);
    }
}

TErreurPossedee TNetBase::Charger(IFormatter* f)
{
    Notifier(gEvBase.AvantCharger, this);
    // Without a formatter, the control file's modification orders are switched off during the
    // read; the earlier setting is kept here and put back at the end.
    const bool ordres = controle_->OrdresModifActifs();
    if (!f)
        controle_->DefinirOrdresModifActifs(false);
    AjouterEtat(EtatChargement);
    // A load starts with the stop-reading flag clear, whatever the previous
    // load left: otherwise the load after a failed one would read nothing
    // and report an empty base as loaded.
    ArretLectureReseau() = false;
    TErreurPossedee res;
    // The tables read here take their records' storage from shared large
    // blocks.
    TChargementXi chargement;
    // A file may re-declare the tables (the control file does): walk by index.
    for (int32_t i = 0; i < NombreFichiers() && res.Reussite(); ++i) {
        TNetFichier* fichier = fichiers_[static_cast<size_t>(i)].get();
        Notifier(gEvBase.ChargementFichier, fichier);
        try {
            // The second argument is true unless EtatFichierAbsentPermis is set.
            res = fichier->Lire(f, !ContientEtat(EtatFichierAbsentPermis));
        } catch (const Exception& e) {
            TErreur* charger = nullptr;
            // The exception becomes an ordinary error, which ends the loop through res and still
            // lets the closing steps below run.
            TErreur::Rattacher(new TErreur(e.message()), charger, "TNetBase.Charger");
            res = TErreurPossedee(charger);
        }
    }
    // After a failure the flag stays set until the next load clears it.
    ArretLectureReseau() = res.Echec();
    RetirerEtat(EtatChargement);
    // Defaults are applied even when the load failed.
    ValeursParDefautTables();
    if (!f)
        controle_->DefinirOrdresModifActifs(ordres);
    Notifier(gEvBase.ApresCharger, this);
    return res;
}

TErreurPossedee TNetBase::ChargerFluxServeur(Stream& flux)
{
    uint8_t nom[256] = {};
    // A short read stops here, before the base's name or contents are touched.
    if (flux.Read(nom, 256) != 256)
        return TErreurPossedee(new TErreur("TNetBase.ChargerFluxServeur : flux incomplet"));
    // The name comes from the peer: keep its last component only, so that it
    // can never point the base's files outside the working folder.
    const std::string recu(reinterpret_cast<const char*>(nom + 1), nom[0]);
    Renommer(std::filesystem::path(recu).filename().string(), false);
    AjouterEtat(EtatChargementServeur);
    TErreurPossedee res;
    try {
        TBinaryFormatterWithSize f(&flux);
        res = Charger(&f);
    } catch (...) {
        RetirerEtat(EtatChargementServeur);
        throw;
    }
    RetirerEtat(EtatChargementServeur);
    // The tables' after-load steps (their default creations) do not run
    // while the stream is read: they run here, once the whole base is in,
    // each once, in table order.
    for (size_t i = 0; i < tables_.size() && res.Reussite(); ++i)
        res = tables_[i]->FaireApresChargementFichier();
    return res;
}

TErreurPossedee TNetBase::EcrireFluxServeur(Stream& flux)
{
    uint8_t nom[256] = {};
    const std::string n = std::filesystem::path(nomFichier_).filename().string();
    // The length must fit in one byte, so a name of 300 bytes is cut to 255. The zero-filled
    // buffer is written whole, which keeps the header at 256 bytes.
    nom[0] = static_cast<uint8_t>(std::min<size_t>(n.size(), 255));
    std::copy_n(n.begin(), nom[0], nom + 1);
    flux.Write(nom, 256);
    TBinaryFormatterWithSize f(&flux);
    return Sauvegarder(&f);
}

TErreurPossedee TNetBase::Sauvegarder(IFormatter* f)
{
    // A save made inside an operation already in progress joins it; only the call that opened the
    // operation closes it.
    const bool debut = !controle_->OperationEnCours();
    if (debut)
        controle_->DebuterOperation(true, true, 0);
    TErreurPossedee res;
    for (auto& fichier : fichiers_) {
        Notifier(gEvBase.SauvegardeFichier, fichier.get());
        res = fichier->Ecrire(f);
        if (res.Echec())
            break;
        Session().EffacerModification();
    }
    if (debut)
        controle_->TerminerOperation(0);
    return res;
}

bool TNetBase::Renommer(const std::string& nom, bool sauver)
{
    if (nom.empty())
        return false;
    // A relative name is resolved against the current working directory.
    const std::string complet = std::filesystem::absolute(nom).string();
    controle_->DefinirNomFichier(complet, true);
    for (size_t i = 1; i < fichiers_.size(); ++i)
        fichiers_[i]->DefinirNomFichier(complet, false);
    // The name is read back from the control file, which has the last word on it; the event is
    // sent only if the result differs from the previous name.
    const bool change = nomFichier_ != controle_->NomFichier();
    nomFichier_ = controle_->NomFichier();
    if (change)
        Notifier(gEvBase.NomFichierModifie, this);
    if (sauver) {
        return Sauvegarder(nullptr).Reussite();
    }
    return true;
}

TCustomVerifiable& TNetBase::verifiable()
{
    if (!verifiable_)
        verifiable_ = std::make_unique<TCustomVerifiable>(true);
    return *verifiable_;
}

TOptionsVerificationBase::TOptionsVerificationBase(TNetBase& base, const TOptionsVerification& options)
    : TOptionsVerification(options.Genre, options.Options, false), Base(base),
      TablesEnErreur(static_cast<size_t>(base.NombreTables()) + 1, false)
{
}

TErreurPossedee TNetBase::Verifier(TOptionsVerification* options)
{
    // Nothing to check counts as success: no options given, verification inactive, or no option
    // common to the request and the base. The null test comes first because the others read
    // options.
    if (!options || !GetVerificationActive() || (GetOptions(options->Genre) * options->Options).Vide())
        return nullptr;
    TOptionsVerificationBase o(*this, *options);
    TErreur* res = nullptr;
    // Verifying may move the tables' current positions; DepilerPositions below must stay paired
    // with this call.
    EmpilerPositions();
    TraiterAvantVerifier().Rattacher(res, "TNetBase.Verifier : TraiterAvantVerifier");
    for (auto& t : tables_)
        if (TErreurPossedee e = t->Verifier(&o); e.Echec()) {
            o.TablesEnErreur[static_cast<size_t>(t->NumeroTable())] = true;
            e.Rattacher(res, "TNetBase.Verifier : Erreur de v\xE9rification");
        }
    TraiterApresVerifier().Rattacher(res, "TNetBase.Verifier : TraiterApresVerifier");
    if (res)
        SignalerErreursVerification(res);
    DepilerPositions();
    return TErreurPossedee(res);
}

bool TNetBase::SupprimerFichiers()
{
    for (auto& f : fichiers_) {
        // Each file is closed before it is deleted, as some platforms refuse to remove an open
        // file.
        f->Fermer();
        if (!f->Supprimer())
            return false;
    }
    if (!nomFichier_.empty()) {
        std::error_code ec;
        // The last extension is replaced, so base.abc gives base.SPR. A missing file is not a
        // failure.
        const auto spr = std::filesystem::path(nomFichier_).replace_extension(".SPR");
        if (std::filesystem::exists(spr, ec) && !std::filesystem::remove(spr, ec))
            return false;
    }
    return true;
}

void TNetBase::SauverBase()
{
    // One snapshot is held at a time. The previous one, if there is one, is released first and
    // sends its own events before those of this save.
    LibererBaseSauvee();
    Notifier(gEvBase.AvantSauverBase, this);
    for (auto& t : tables_)
        if (t->SauverTable().Echec())
            break;
    sauvee_ = true;
    Notifier(gEvBase.ApresSauverBase, this);
}

void TNetBase::RestaurerBase(bool garder)
{
    if (!sauvee_)
        return;
    Notifier(gEvBase.AvantRestaurerBase, this);
    for (auto& t : tables_)
        if (t->RestaurerTable(garder).Echec())
            break;
    // With garder true the snapshot remains and can be restored again; with false a second call
    // does nothing.
    sauvee_ = garder;
    Notifier(gEvBase.ApresRestaurerBase, this);
}

void TNetBase::LibererBaseSauvee()
{
    if (!sauvee_)
        return;
    Notifier(gEvBase.AvantLibererBaseSauvee, this);
    for (auto& t : tables_)
        if (t->LibererTableSauvee().Echec())
            break;
    sauvee_ = false;
    Notifier(gEvBase.ApresLibererBaseSauvee, this);
}

void TNetBase::ReinitialiserTables()
{
    for (auto& t : tables_)
        t->ReinitialiserDonnees();
}

void TNetBase::LibererDonneesTables()
{
    for (auto& t : tables_)
        t->LibererDonnees();
}

void TNetBase::ValeursParDefautTables()
{
    for (auto& t : tables_)
        t->ValeursParDefaut();
}

// Each call needs a matching DepilerPositions on the same set of tables, so the tables must not be
// declared again in between.
void TNetBase::EmpilerPositions()
{
    for (auto& t : tables_)
        t->EmpilerPosition();
}

void TNetBase::DepilerPositions()
{
    for (auto& t : tables_)
        t->DepilerPosition();
}

TErreurPossedee TNetBase::LireInfosUtilisateurDansStream(Stream& flux)
{
    TErreur* res = nullptr;
    const std::string contexte = "TNetBase.LireInfosUtilisateurDansStream";
    MemoryStream bloc;
    bool lu = false;
    try {
        TBinaryFormatterWithSize f(&flux);
        // The whole block is taken out of flux first, so flux ends up after the block however much
        // of it the parameter reader uses.
        f.LireStream(bloc);
        if (bloc.Size() > 0) {
            bloc.SetPosition(0);
            TBinaryFormatter fb(&bloc);
            TErreurPossedee e = LireParametresUtilisateur(fb);
            lu = e.Reussite();
            e.Rattacher(res, contexte);
        }
    } catch (const Exception& e) {
        TErreur::Rattacher(new TErreur(e.message()), res, contexte);
    }
    // Defaults apply when the block is empty, when reading it returned an error and when an
    // exception was thrown. Only the last two leave an error in the result.
    if (!lu)
        ParametresUtilisateurParDefaut().Rattacher(res, contexte);
    return TErreurPossedee(res);
}

TErreurPossedee TNetBase::EcrireInfosUtilisateurDansStream(Stream& flux)
{
    TErreur* res = nullptr;
    MemoryStream bloc;
    {
        TBinaryFormatter fb(&bloc);
        EcrireParametresUtilisateur(fb).Rattacher(res, "TNetBase.EcrireInfosUtilisateurDansStream");
    }
    bloc.SetPosition(0);
    TBinaryFormatterWithSize f(&flux);
    f.EcrireStream(bloc);
    return TErreurPossedee(res);
}

TNetSessionDeTravail& TNetBase::ObjetSession()
{
    // Created on first use, so a session factory may depend on things set up after the base was
    // constructed.
    if (!session_) {
        session_ = fabriqueSession_ ? fabriqueSession_() : std::make_unique<TNetSessionDeTravail>();
        session_->DefinirProprietaire(0);
    }
    return *session_;
}

ISessionDeTravail& TNetBase::Session() { return ObjetSession(); }
