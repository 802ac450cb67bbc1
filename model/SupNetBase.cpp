#include "model/SupNetBase.h"

#include "dataclient/EcrGlobale.h"
#include "dataclient/NetXi.h"
#include "model/SupLieu.h"
#include "model/SupPreferences.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

std::array<int32_t, NombreTablesModele> NumerosTables{};
std::array<uint32_t, NombreTablesModele> DerniersIdentifiants{};

namespace {

TSupNetBase* baseCourante = nullptr;

TDispositionReseau D(int32_t taille)
{
    return {false, {}, taille, nullptr, nullptr};
}

TDispositionReseau A(uint32_t a, uint32_t b, uint32_t c, int32_t taille, const char* classe = nullptr)
{
    return {true, {a, b, c}, taille, nullptr, classe};
}

std::vector<TEnregistrementTable> Registre()
{
    return {
        {".CIV", 0, {D(6)}, 12, 2},
        {".PON", 1, {A(3, 0, 20, 4), A(3, 0, 21, 4), D(4)}, 8, 2},
        {".CAL", 2, {A(5, 0, 99, 111), D(131)}, 136, 2},
        {".JRF", 3, {A(2, 0, 14, 8), D(16)}, 24, 3},
        {".MAD", 4, {D(61)}, 68, 2},
        {".PAY", 5, {D(66)}, 72, 4},
        {".LIE", 6, {D(36)}, 40, 3},
        {".ELE", 7, {A(4, 0, 1, 184), A(4, 0, 6, 448), A(4, 0, 9, 456), A(5, 0, 9, 536), D(536)}, 544, 8},
        {".FMR", 8, {A(2, 0, 3, 15), A(2, 0, 86, 15), A(2, 0, 103, 15), A(4, 0, 3, 15), A(4, 0, 99, 15), D(15)}, 20, 2},
        {".SFM", 9, {A(2, 0, 86, 20), A(2, 0, 91, 20), D(20)}, 24, 2},
        {".TYP", 10, {A(2, 0, 12, 14), A(4, 0, 99, 20), D(28)}, 32, 2},
        {".MAT", 11, {D(228)}, 232, 10},
        {".RLM", 12, {A(4, 0, 99, 8), D(8)}, 12, 3},
        {".CUR", 13, {A(4, 0, 99, 31), D(52)}, 60, 4},
        {".MDL", 14, {D(52)}, 60, 4},
        {".STP", 15, {A(3, 1, 6, 48), A(5, 0, 3, 68), D(72)}, 76, 3},
        {".SIT", 16, {D(40)}, 44, 3},
        {".TSI", 17, {D(16)}, 20, 4},
        {".RES", 18, {D(560)}, 584, 15},
        {".PRT", 19, {A(3, 0, 0, 24), A(4, 0, 8, 28), D(44)}, 48, 3},
        {".RFM", 20, {D(12)}, 16, 4},
        {".RLR", 21, {A(3, 0, 0, 12), A(3, 1, 99, 8), D(12)}, 128, 10},
        {".LPP", 22, {D(12)}, 16, 3},
        {".RLP", 23, {D(8)}, 12, 3},
        {".LCL", 24, {D(80)}, 84, 2},
        {".RGC", 25, {D(9)}, 16, 2},
        {".MCR", 26, {D(264)}, 264, 3},
        {".CRS",
         27,
         {A(2, 0, 48, 64, "TNetCours2048"), A(2, 0, 119, 76, "TNetCours20119"), A(3, 0, 0, 88, "TNetCours300"),
          A(3, 0, 1, 108, "TNetCours301"), A(3, 0, 2, 108, "TNetCours302"), A(3, 0, 5, 112, "TNetCours305"),
          A(3, 0, 6, 192, "TNetCours306"), A(3, 0, 12, 192, "TNetCours3012"), A(3, 0, 27, 200, "TNetCours3027"),
          A(3, 1, 7, 200, "TNetCours317"), A(4, 0, 99, 103, "TNetCours4099"),
          {false, {}, 102, nullptr, "TNetCours"}},
         176,
         8},
        {".RLC", 28, {{false, {}, 16, nullptr, "TNetRelationCours"}}, 24, 2},
        {".RPC", 29, {D(8)}, 12, 3},
        {".IRS", 30, {A(3, 0, 0, 20), D(24)}, 28, 2},
        {".ICR", 31, {A(3, 0, 0, 20), D(24)}, 28, 2},
        {".PAM",
         32,
         {A(2, 0, 65, 112, "TNetRelationApportMatiere2064"), A(4, 0, 99, 16, "TNetRelationApportMatiere4099"),
          {false, {}, 20, nullptr, "TNetRelationApportMatiere"}},
         24,
         2},
        {".RRU", 33, {A(3, 0, 4, 12), D(44)}, 48, 2},
        {".PRC", 34, {D(40)}, 44, 2},
        {".APP", 35, {A(2, 0, 108, 216), A(4, 0, 99, 420), D(212)}, 12, 2},
        {".RRE", 36, {D(12)}, 16, 4},
        {".LSL", 37, {D(80)}, 84, 2},
        {".PSI", 38, {D(560)}, 564, 5},
        {".RRM", 39, {D(12)}, 16, 4},
        {".RCM", 40, {{false, {}, 8, nullptr, "TNetRelationCursusModule"}}, 12, 3},
        {".RAP", 41, {{false, {}, 20, nullptr, "TNetRelationApportPeriode"}}, 24, 5},
    };
}

// Local record of a stand-in: the identifier, then the network bytes.
TDefinitionTable DefinitionSubstitut(const TEnregistrementTable& e)
{
    TDefinitionTable d;
    d.Nom = e.Nom;
    d.Slot = e.Slot;
    int32_t plusGrand = 0;
    for (const auto& x : e.Dispositions)
        plusGrand = std::max(plusGrand, x.Taille);
    d.TailleLocale = 4 + plusGrand;
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    d.Dispositions = e.Dispositions;
    return d;
}

bool ExtensionControle(const std::string& nom)
{
    const std::string ext = std::filesystem::path(nom).extension().string();
    if (ext.empty())
        return true;
    std::string e = ext;
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::toupper(c); });
    return e == ".SMP";
}

} // namespace

const std::vector<TEnregistrementTable>& RegistreTables()
{
    static const std::vector<TEnregistrementTable> r = Registre();
    return r;
}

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

TErreur* TSupNetControleBase::LireImage(MemoryStream& image)
{
    auto* base = dynamic_cast<TSupNetBase*>(Base());
    const std::span<const uint8_t> octets(image.Memory(), static_cast<std::size_t>(image.Size()));
    const bool formatAncien = octets.size() >= 2 && octets[0] == 0xFF && octets[1] == 0xFF;
    const bool formatFichierBase = octets.size() >= 2 && octets[0] == 0x0B && octets[1] == 0x0D;
    if (!base || formatAncien || formatFichierBase || !ExtensionControle(base->NomFichier()))
        return new TErreur("TNetFichier.Lire : Format de fichier inconnu");
    const bool chargement = base->ContientEtat(EtatChargement);
    base->AjouterEtat(EtatChargement);
    TErreur* erreur = nullptr;
    try {
        LirePreferences(octets);
    } catch (const std::exception& e) {
        erreur = new TErreur(std::string("LirePreferences : ") + e.what());
    }
    if (!chargement)
        base->RetirerEtat(EtatChargement);
    if (!erreur && !base->BaseLue)
        base->CreerTables();
    return erreur;
}

TErreur* TSupNetControleBase::EcrireImage(MemoryStream& image)
{
    const std::vector<uint8_t> bloc = EcrirePreferences();
    image.Write(bloc.data(), static_cast<int64_t>(bloc.size()));
    return nullptr;
}

// ---- Base --------------------------------------------------------------------

TSupNetBase::TSupNetBase()
    : TNetBase({}, [](TNetBase* b) { return std::make_unique<TSupNetControleBase>(b); })
{
    for (const auto& e : RegistreTables()) {
        if (e.Slot == SlotLieu) {
            DefinirTableDuSlot(e.Slot, &TableLieu());
            continue;
        }
        substituts_.push_back(std::make_unique<TTableModele>(DefinitionSubstitut(e)));
        DefinirTableDuSlot(e.Slot, substituts_.back().get());
    }
    baseCourante = this;
}

TSupNetBase::~TSupNetBase()
{
    // The network tables go first (they free the Xi tables of the units).
    ChangerVersion(TypeVersion{});
    LibererTables();
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        DefinirTableDuSlot(s, nullptr);
    if (baseCourante == this)
        baseCourante = nullptr;
}

TSupNetBase* BaseModele()
{
    return baseCourante;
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
    return dynamic_cast<TTableModele*>(TableDuSlot(slot));
}

void TSupNetBase::DeclarerTables(const TypeVersion& version)
{
    for (int32_t s = 0; s < NombreTablesModele; ++s) {
        TTableModele* u = Unite(s);
        if (!u)
            continue;
        const TDispositionReseau& d = DispositionPourVersion(u->Definition().Dispositions, version);
        const int32_t taille = d.Taille;
        const bool substitut = u->Definition().VersReseau == nullptr;
        TypeProceduresNetXi p;
        if (substitut) {
            p.NetXiToXi = [taille](const uint8_t* r, void* l, int32_t, int32_t) {
                std::memcpy(static_cast<uint8_t*>(l) + 4, r, static_cast<std::size_t>(taille));
                return true;
            };
            p.XiToNetXi = [taille](const void* l, uint8_t* r, int32_t, int32_t) {
                std::memcpy(r, static_cast<const uint8_t*>(l) + 4, static_cast<std::size_t>(taille));
                return true;
            };
        } else {
            const TypeConversionReseau versLocal = d.VersLocal;
            const TypeConversionReseau versReseau = u->Definition().VersReseau;
            const int32_t courante = u->Definition().Dispositions.back().Taille;
            const auto tailleLocale = static_cast<std::size_t>(u->Definition().TailleLocale);
            p.NetXiToXi = [versLocal, tailleLocale](const uint8_t* r, void* l, int32_t v, int32_t genre) {
                if (genre == 0)
                    std::memset(l, 0, tailleLocale); // a new record starts empty
                return versLocal && versLocal(r, l, v, static_cast<uint8_t>(genre));
            };
            // The current layout only fits a table declared with it.
            p.XiToNetXi = [versReseau, taille, courante](const void* l, uint8_t* r, int32_t v, int32_t genre) {
                return taille == courante && versReseau(l, r, v, static_cast<uint8_t>(genre));
            };
        }
        if (auto apres = u->Definition().ApresChargement)
            p.ApresChargementFichier = [this, apres] { return apres(ContientEtat(5)) != 0; };
        p.ApresVidage = [u](TNetXi&) { u->CreerTable(); };
        p.SelectionParId = [u](int32_t id) { return u->Selectionner(id); };
        TNetXi* t = CreerTable(u->AdresseHandle(), taille, u->Nom(), u->Nom(), false);
        t->DefinirConversions(std::move(p));
        NumerosTables[static_cast<std::size_t>(s)] = t->NumeroTable();
        u->Declarer(version, t->NumeroTable());
    }
}

void TSupNetBase::ForcerRedeclarationTables()
{
    // Redeclaring frees the tables' records: never under a base that is read
    // (its tables are declared with this version already).
    if (BaseLue)
        return;
    const TypeVersion copie = Version();
    ChangerVersion(TypeVersion{});
    ChangerVersion(copie);
}

void TSupNetBase::CreerTables()
{
    LibererTables();
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            u->CreerTable();
    ++creations_;
}

void TSupNetBase::LibererTables()
{
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableModele* u = Unite(s))
            u->LibererTable();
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
    FermerBase();
    MemoryStream m;
    m.Write(flux.data(), static_cast<int64_t>(flux.size()));
    m.SetPosition(0);
    TErreur* e = ChargerFluxServeur(m);
    if (e) {
        erreur = e->GetTexte();
        for (int32_t i = 0; i < e->NombreFils(); ++i)
            if (auto* f = dynamic_cast<TResultat*>(e->FilsNumero(i)))
                erreur += " / " + f->GetTexte();
        delete e;
        return false;
    }
    BaseLue = true;
    return true;
}

std::vector<uint8_t> TSupNetBase::EcrireFlux()
{
    MemoryStream m;
    if (TErreur* e = EcrireFluxServeur(m))
        delete e;
    const auto* p = m.Memory();
    return p ? std::vector<uint8_t>(p, p + m.Size()) : std::vector<uint8_t>{};
}
