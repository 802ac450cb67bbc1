#include "model/SupNetBase.h"

#include "model/SupLieu.h"
#include "model/SupPreferences.h"
#include "model/SupParametre.h"

#include <algorithm>
#include <cctype>
#include <map>

std::array<int32_t, NombreTablesModele> NumerosTables{};
std::array<uint32_t, NombreTablesModele> DerniersIdentifiants{};

namespace {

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

// A table without a unit of its own yet: its records kept as bytes.
class TTableBrute final : public TTableReseau {
public:
    explicit TTableBrute(const TEnregistrementTable& e) : e_(e), taille_(e.Dispositions.back().Taille) {}

    const std::string& Nom() const override { return nom_; }
    int32_t Slot() const override { return e_.Slot; }
    void Declarer(const TypeVersion& version, int32_t numeroTable) override
    {
        taille_ = DispositionPourVersion(e_.Dispositions, version).Taille;
        numeroTable_ = numeroTable;
    }
    int32_t TailleReseau() const override { return taille_; }
    void CreerTable() override
    {
        articles_.clear();
        existe_ = true;
        tailleLue_ = taille_;
    }
    void LibererTable() override
    {
        articles_.clear();
        existe_ = false;
    }
    bool Existe() const override { return existe_; }
    uint32_t Nombre() const override { return static_cast<uint32_t>(articles_.size()); }

    bool LireImage(std::span<const uint8_t> image, std::string& erreur) override
    {
        if (!existe_)
            CreerTable();
        const auto t = static_cast<std::size_t>(taille_);
        tailleLue_ = taille_;
        if (image.size() % t != 0) {
            erreur = "LireDonnee " + nom_ + " : Erreur chargement (taille " + std::to_string(image.size()) + ")";
            return false;
        }
        for (std::size_t p = t; p + t <= image.size(); p += t) {
            const uint8_t* r = image.data() + p;
            if (std::all_of(r, r + t, [](uint8_t b) { return b == 0xFF; }))
                continue;
            articles_[static_cast<int32_t>(p)] = std::vector<uint8_t>(r, r + t);
        }
        return true;
    }
    std::vector<uint8_t> EcrireImage() override
    {
        const auto t = static_cast<std::size_t>(tailleLue_);
        std::vector<uint8_t> image(t, 0xFF);
        std::map<int32_t, std::vector<uint8_t>> renumerotes;
        for (auto& [id, octets] : articles_) {
            renumerotes[static_cast<int32_t>(image.size())] = octets;
            image.insert(image.end(), octets.begin(), octets.end());
        }
        articles_ = std::move(renumerotes);
        return image;
    }

private:
    TEnregistrementTable e_;
    std::string nom_ = e_.Nom;
    int32_t taille_;
    int32_t tailleLue_ = taille_;
    bool existe_ = false;
    std::map<int32_t, std::vector<uint8_t>> articles_;
};

bool ExtensionControle(const std::string& nom)
{
    const auto barre = nom.find_last_of("/\\");
    const auto point = nom.find_last_of('.');
    if (point == std::string::npos || (barre != std::string::npos && point < barre))
        return true;
    std::string ext = nom.substr(point);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext == ".SMP";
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

TBaseModele::TBaseModele()
{
    for (const auto& e : RegistreTables()) {
        if (e.Slot == SlotLieu) {
            DefinirTableDuSlot(e.Slot, &TableLieu());
            continue;
        }
        substituts_.push_back(std::make_unique<TTableBrute>(e));
        DefinirTableDuSlot(e.Slot, substituts_.back().get());
    }
    DeclarerTables();
}

TBaseModele::~TBaseModele()
{
    LibererTables();
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        DefinirTableDuSlot(s, nullptr);
}

TBaseModele& BaseModele()
{
    static TBaseModele b;
    return b;
}

void TBaseModele::DeclarerTables()
{
    for (int32_t s = 0; s < NombreTablesModele; ++s) {
        if (TTableReseau* t = TableDuSlot(s)) {
            t->Declarer(version_, s);
            NumerosTables[static_cast<std::size_t>(s)] = s;
        }
    }
}

void TBaseModele::ChangerVersion(const TypeVersion& version)
{
    if (VersionsIdentiques(version, version_, 3))
        return;
    version_ = version;
    DeclarerTables();
}

void TBaseModele::ForcerRedeclarationTables()
{
    DeclarerTables();
}

void TBaseModele::CreerTables()
{
    LibererTables();
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableReseau* t = TableDuSlot(s))
            t->CreerTable();
    ++creations_;
}

void TBaseModele::LibererTables()
{
    for (int32_t s = 0; s < NombreTablesModele; ++s)
        if (TTableReseau* t = TableDuSlot(s))
            t->LibererTable();
}

void TBaseModele::FermerBase()
{
    LibererTables();
    BaseLue = false;
}

bool TBaseModele::OuvrirBase(std::span<const uint8_t> flux, std::string& erreur)
{
    FermerBase();
    if (!LireBase(flux, erreur))
        return false;
    BaseLue = true;
    return true;
}

bool TBaseModele::LireBase(std::span<const uint8_t> flux, std::string& erreur)
{
    if (flux.size() < 256) {
        erreur = "Flux de base tronqué (nom)";
        return false;
    }
    Renommer(LireChaineCourte(flux.data(), 255));
    AjouterEtat(EtatFluxServeur);
    struct TFinEtat {
        TBaseModele& b;
        ~TFinEtat() { b.RetirerEtat(EtatFluxServeur); }
    } finEtat{*this};

    std::size_t pos = 256;
    auto element = [&](std::span<const uint8_t>& image, const std::string& quoi) {
        if (flux.size() - pos < 4) {
            erreur = "Flux de base tronqué (" + quoi + ")";
            return false;
        }
        const int32_t taille = LireEntier32(flux.data() + pos);
        pos += 4;
        if (taille < 0 || static_cast<std::size_t>(taille) > flux.size() - pos) {
            erreur = "Taille erronée de " + quoi + " : " + std::to_string(taille);
            return false;
        }
        image = flux.subspan(pos, static_cast<std::size_t>(taille));
        pos += static_cast<std::size_t>(taille);
        return true;
    };

    std::span<const uint8_t> controle;
    if (!element(controle, "fichier de contrôle"))
        return false;
    if (!controle.empty()) {
        const bool formatAncien = controle.size() >= 2 && controle[0] == 0xFF && controle[1] == 0xFF;
        const bool formatFichierBase = controle.size() >= 2 && controle[0] == 0x0B && controle[1] == 0x0D;
        if (formatAncien || formatFichierBase || !ExtensionControle(nom_)) {
            erreur = "TNetFichier.Lire : Format de fichier inconnu";
            return false;
        }
        const bool chargement = AEtat(EtatChargement);
        AjouterEtat(EtatChargement);
        try {
            LirePreferences(controle);
        } catch (const std::exception& e) {
            if (!chargement)
                RetirerEtat(EtatChargement);
            erreur = e.what();
            return false;
        }
        if (!chargement)
            RetirerEtat(EtatChargement);
        if (!BaseLue)
            CreerTables();
    }
    for (int32_t s = 0; s < NombreTablesModele; ++s) {
        TTableReseau* t = TableDuSlot(s);
        std::span<const uint8_t> image;
        if (!element(image, t ? t->Nom() : std::to_string(s)))
            return false;
        if (image.empty() || !t)
            continue;
        if (image.size() < 2 || image[0] != 0xFF || image[1] != 0xFF) {
            erreur = "TNetFichier.Lire : Format de fichier inconnu (" + t->Nom() + ")";
            return false;
        }
        if (!t->LireImage(image, erreur))
            return false;
    }
    return true;
}

std::vector<uint8_t> TBaseModele::EcrireBase()
{
    std::vector<uint8_t> sortie;
    auto ajouter = [&](const std::vector<uint8_t>& image) {
        uint8_t t[4];
        EcrireEntier32(t, static_cast<int32_t>(image.size()));
        sortie.insert(sortie.end(), t, t + 4);
        sortie.insert(sortie.end(), image.begin(), image.end());
    };
    ajouter(EcrirePreferences());
    for (int32_t s = 0; s < NombreTablesModele; ++s) {
        TTableReseau* t = TableDuSlot(s);
        ajouter(t && t->Existe() ? t->EcrireImage() : std::vector<uint8_t>{});
    }
    return sortie;
}
