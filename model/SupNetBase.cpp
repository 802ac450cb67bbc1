/*
 * Ties the model's tables, one per slot, to a network base and carries that base through its life.
 * The constructor puts a unit in the registered slots, reading the control file creates the tables
 * when no base has been read, and the destructor frees them and empties the slots. OuvrirBase
 * closes the previous content before loading a server stream, and BaseLue records whether the load
 * succeeded. While BaseLue is set, the tables are neither recreated by a control read nor
 * redeclared.
 */
#include "model/SupNetBase.h"

#include "dataclient/EcrGlobale.h"
#include "dataclient/NetXi.h"
#include "model/preferences/SupColon.h"
#include "model/placement/SupCumulFamille.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/placement/SupDiagnostic.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/preferences/SupParametreUtilisateur.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/SupPreferences.h"
#include "model/placement/SupTauxOccupation.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

// Filled by DeclarerTables; a slot without a unit is passed over and keeps its value.
std::array<int32_t, NombreTablesModele> NumerosTables{};
std::array<uint32_t, NombreTablesModele> DerniersIdentifiants{};

namespace {

// Set to the base constructed last, which it does not own.
TSupNetBase* baseCourante = nullptr;

bool ExtensionControle(const std::string& nom)
{
    const std::string ext = std::filesystem::path(nom).extension().string();
    // A name without an extension is accepted.
    if (ext.empty())
        return true;
    std::string e = ext;
    // Taking unsigned char matters: toupper has undefined behaviour for negative values other than
    // EOF, which a signed char can hold.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::toupper(c); });
    return e == ".SMP";
}

} // namespace

TypeVersion VersionProgrammeModele()
{
    TypeVersion v;
    if (ProcedureVersion) {
        ProcedureVersion(v);
        return v;
    }
    v.Parties = {6, 0, 7, 2};
    return v;
}

// ---- Control object ----------------------------------------------------------

TErreurPossedee TSupNetControleBase::LireImage(Stream& image)
{
    auto* base = dynamic_cast<TSupNetBase*>(Base());
    // The control file is small: read whole.
    std::vector<uint8_t> bloc(static_cast<std::size_t>(std::max<int64_t>(image.Size(), 0)));
    image.SetPosition(0);
    if (!bloc.empty() && image.Read(bloc.data(), static_cast<int64_t>(bloc.size())) != static_cast<int64_t>(bloc.size()))
        return TErreurPossedee(new TErreur("TNetFichier.Lire : Erreur de lecture"));
    const std::span<const uint8_t> octets(bloc);
    // Files are refused on their first two bytes, FF FF or 0B 0D. A file of fewer than two bytes
    // passes both tests.
    const bool formatAncien = octets.size() >= 2 && octets[0] == 0xFF && octets[1] == 0xFF;
    const bool formatFichierBase = octets.size() >= 2 && octets[0] == 0x0B && octets[1] == 0x0D;
    if (!base || formatAncien || formatFichierBase || !ExtensionControle(base->NomFichier()))
        return TErreurPossedee(new TErreur("TNetFichier.Lire : Format de fichier inconnu"));
    // The former state is kept so that a read nested in a load does not clear the flag its caller
    // set.
    const bool chargement = base->ContientEtat(EtatChargement);
    base->AjouterEtat(EtatChargement);
    TErreurPossedee erreur;
    // A standard exception becomes an error result, so the loading state is still removed below.
    try {
        LirePreferences(octets);
    } catch (const std::exception& e) {
        erreur = TErreurPossedee(new TErreur(std::string("LirePreferences : ") + e.what()));
    }
    if (!chargement)
        base->RetirerEtat(EtatChargement);
    // CreerTables frees the existing tables first, so it must not run over a base already read; a
    // failed read creates nothing.
    if (erreur.Reussite() && !base->BaseLue)
        base->CreerTables();
    return erreur;
}

TErreurPossedee TSupNetControleBase::EcrireImage(MemoryStream& image)
{
    const std::vector<uint8_t> bloc = EcrirePreferences();
    image.Write(bloc.data(), static_cast<int64_t>(bloc.size()));
    return nullptr;
}

// ---- Base --------------------------------------------------------------------

TSupNetBase::TSupNetBase(uint8_t masqueOptions)
    : TNetBase(
          {}, [](TNetBase* b) { return std::make_unique<TSupNetControleBase>(b); }, masqueOptions)
{
    for (const auto& e : RegistreTables()) {
        TTableModele* u = e.Unite ? &e.Unite() : nullptr;
        if (!u) {
            // substituts_ owns these units, while the slot below is given a plain pointer.
            substituts_.push_back(std::make_unique<TTableModele>(DefinitionSubstitut(e)));
            u = substituts_.back().get();
        }
        DefinirTableDuSlot(e.Slot, u);
    }
    baseCourante = this;
}

TSupNetBase::~TSupNetBase()
{
    // The network tables go first (they free the Xi tables of the units).
    ChangerVersion(TypeVersion{});
    LibererTables();
    // The members are destroyed after this body, so slots left filled would point to freed
    // substitutes.
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        DefinirTableDuSlot(s, nullptr);
    // A newer base may have taken the place; it is left alone.
    if (baseCourante == this)
        baseCourante = nullptr;
}

TSupNetBase* BaseModele()
{
    return baseCourante;
}

bool BaseModeleEnChargement()
{
    const TSupNetBase* base = BaseModele();
    return base && base->ContientEtat(EtatChargement);
}

bool ToutEstVisible()
{
    const TSupNetBase* base = BaseModele();
    return base && (base->MasqueOptions() & 1) != 0;
}

std::unique_ptr<TNetBase> CreerSupNetBase()
{
    auto base = std::make_unique<TSupNetBase>();
    if (TFicheGlobales* f = FicheGlobales())
        f->SuivreBase(*base);
    return base;
}

TTableModele* TSupNetBase::Unite(int32_t slot) const
{
    // Null for a slot without a unit, which the loops below test before use.
    return dynamic_cast<TTableModele*>(TableDuSlot(slot));
}

void TSupNetBase::DeclarerTables(const TypeVersion& version)
{
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            NumerosTables[static_cast<std::size_t>(s)] = u->DeclarerDans(*this, version);
}

void TSupNetBase::ForcerRedeclarationTables()
{
    // Redeclaring frees the tables' records: never under a base that is read
    // (its tables are declared with this version already).
    if (BaseLue)
        return;
    // The version must be copied, since the next call replaces it.
    const TypeVersion copie = Version();
    ChangerVersion(TypeVersion{});
    ChangerVersion(copie);
}

void TSupNetBase::CreerTables()
{
    // Freeing first lets this run again on tables that already exist.
    LibererTables();
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            u->CreerTable();
    for (const auto locale : TablesLocales())
        locale().CreerTable();
    // The list columns are rebuilt from their constants.
    InitialiserColonnes();
    // The occupation cumulations and the kept place set.
    CreerTableCumuls();
    CreerPlacesOccupation();
    // The diagnostics of the course placement, for the places of the week.
    CreerDiagnostics(static_cast<int32_t>(NbPlaces));
    // Counted at the end, so a creation cut by an exception is not included.
    ++creations_;
}

// Also called by CreerTables and FermerBase, so it may run when nothing has been created.
void TSupNetBase::LibererTables()
{
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            u->LibererTable();
    for (const auto locale : TablesLocales())
        locale().LibererTable();
    LibererTableCumuls();
    LibererPlacesOccupation();
    // Nothing of a closed base is left to compute.
    AbandonnerTauxOccupation();
    LibererDiagnostics();
}

void TSupNetBase::EmpilerTables()
{
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            u->Empiler();
}

void TSupNetBase::DepilerTables()
{
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            u->Depiler();
}

std::string TSupNetBase::NomCourt() const
{
    return std::filesystem::path(NomFichier()).filename().string();
}

void TSupNetBase::FermerBase()
{
    LibererTables();
    BaseLue = false;
    InitialiserAffichageFamilles();
}

bool TSupNetBase::OuvrirBase(std::span<const uint8_t> flux, std::string& erreur)
{
    // This leaves BaseLue false; it is set again after a successful load, so a failure leaves the
    // base marked as not read.
    FermerBase();
    ByteViewStream m(flux.data(), static_cast<int64_t>(flux.size()));
    const TErreurPossedee lu = ChargerFluxServeur(m);
    if (TErreur* e = lu.Erreur()) {
        erreur = e->GetTexte();
        // Child results are appended to the main text, so an error E with children F and G reads
        // "E / F / G". Children of another type are skipped.
        for (int32_t i = 0; i < e->NombreFils(); ++i)
            if (auto* f = dynamic_cast<TResultat*>(e->FilsNumero(i)))
                erreur += " / " + f->GetTexte();
        return false;
    }
    BaseLue = true;
    return true;
}

std::vector<uint8_t> TSupNetBase::EcrireFlux()
{
    MemoryStream m;
    // A stream cut by a failed write is no stream at all.
    if (EcrireFluxServeur(m).Echec())
        return {};
    // The pointer is tested because a stream that received nothing may have no buffer.
    const auto* p = m.Memory();
    return p ? std::vector<uint8_t>(p, p + m.Size()) : std::vector<uint8_t>{};
}

TErreurPossedee TSupNetBase::ParametresUtilisateurParDefaut()
{
    InitialiserParametresUtilisateur();
    return nullptr;
}

TErreurPossedee TSupNetBase::LireParametresUtilisateur(IFormatter& formatter)
{
    LireFluxParametresUtilisateur(formatter.GetStream());
    return nullptr;
}

TErreurPossedee TSupNetBase::EcrireParametresUtilisateur(IFormatter& formatter)
{
    EcrireFluxParametresUtilisateur(formatter.GetStream());
    return nullptr;
}
