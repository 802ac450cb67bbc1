// A small base with one table of 36-byte network records, used by the
// table and base tests.
#pragma once

#include "dataclient/NetBase.h"
#include "dataclient/NetXi.h"

#include <cstring>
#include <string>
#include <vector>

namespace nbtest {

// Local form of a record: three 4-byte integers, then a length byte and 23 characters, 36 bytes in
// all. Id must stay first, since the index is keyed on offset 0.
struct Article {
    int32_t Id;
    int32_t Numero;
    int32_t Valeur;
    TypeChaineCourte<23> Nom;
};
static_assert(sizeof(Article) == 36);

// The same size as Article by coincidence of layout: the network form has no identifier and leaves
// its last 4 bytes at zero (4 + 4 + 24 = 32).
constexpr int32_t TailleReseau = 36;

// Network record: number i32, value i32, name as a 24-byte short string.
inline std::vector<uint8_t> Reseau(int32_t numero, int32_t valeur, const std::string& nom)
{
    std::vector<uint8_t> r(TailleReseau, 0);
    std::memcpy(r.data(), &numero, 4);
    std::memcpy(r.data() + 4, &valeur, 4);
    // The length goes in byte 8 and the characters from byte 9. Names must keep to 23 characters,
    // the limit that the reading conversion applies.
    r[8] = static_cast<uint8_t>(nom.size());
    std::memcpy(r.data() + 9, nom.data(), nom.size());
    return r;
}

// A record filled with 0xFF is read as an empty slot; the image header has the same content.
inline std::vector<uint8_t> Vide() { return std::vector<uint8_t>(TailleReseau, 0xFF); }

// Header record then the given records.
inline std::vector<uint8_t> Image(const std::vector<std::vector<uint8_t>>& articles)
{
    // The header pushes the first record to offset 36, which becomes its identifier.
    std::vector<uint8_t> image = Vide();
    for (const auto& a : articles)
        image.insert(image.end(), a.begin(), a.end());
    return image;
}

class BaseEssai : public TNetBase {
public:
    using TNetBase::TNetBase;
    ~BaseEssai() override
    {
        // The tables go before the handle variable they clear.
        SupprimerTables();
    }

    void DeclarerTables(const TypeVersion&) override
    {
        ++declarations;
        // The table is given the address of the handle member, so the table, the lambdas below and
        // the tests all work on the same variable.
        table = CreerTable(&handle, TailleReseau, ".TST", ".TST", true);
        TypeProceduresNetXi p;
        p.NetXiToXi = [this](const uint8_t* r, void* l, int32_t identifiant, int32_t) {
            // Logged before the value is checked, so a refused record is listed as well.
            convertis.push_back(identifiant);
            auto* a = static_cast<Article*>(l);
            std::memcpy(&a->Numero, r, 4);
            std::memcpy(&a->Valeur, r + 4, 4);
            if (a->Valeur < 0 && refuserNegatifs)
                return false;
            // A length byte above 23 is cut to 23, the capacity of Nom.
            a->Nom.Affecter(std::string_view(reinterpret_cast<const char*>(r + 9), std::min<uint8_t>(r[8], 23)));
            return true;
        };
        p.XiToNetXi = [](const void* l, uint8_t* r, int32_t, int32_t) {
            const auto* a = static_cast<const Article*>(l);
            std::memcpy(r, &a->Numero, 4);
            std::memcpy(r + 4, &a->Valeur, 4);
            r[8] = a->Nom.Longueur;
            std::memcpy(r + 9, a->Nom.Car, a->Nom.Longueur);
            return true;
        };
        // Emptying takes the handle and its index away; they are made again here because
        // SelectionParId searches that index.
        p.ApresVidage = [this](TNetXi&) { creerXi(); };
        p.SelectionParId = [this](int32_t id) { return SelectionnerIdentifiantParIndex(handle, 1, id); };
        p.ModificationSignalee = [this](uint8_t genre, int32_t) { signales.push_back(genre); };
        p.ApresChargementFichier = [this] {
            // Notes what the step sees at the moment it runs, then returns the result chosen by
            // the test, so a failure can be provoked.
            apresChargement.push_back({table->NombreArticles(), ContientEtat(EtatChargement),
                                       ContientEtat(EtatChargementServeur)});
            return echecApresChargement;
        };
        table->DefinirConversions(std::move(p));
        creerXi();
    }

    void creerXi()
    {
        // Called from several places, so an open handle is left as it is, with its records.
        if (handle)
            return;
        XiCreer(handle, 0, sizeof(Article), 1);
        // The index on the identifier is unique, which makes the insertion of a second record with
        // the same Id fail.
        XiDefinirIndex(handle, 1, 1, true);
        XiDefinirSegmentDecalage(handle, 1, 1, 0, 4, ComparerEntiers32);
    }

    // The records in record-number order.
    std::vector<Article> articles()
    {
        std::vector<Article> v;
        // The walk moves the current record and reuses one work buffer, so each record is copied
        // out before the next step.
        for (bool ok = XiPremier(handle, 0); ok; ok = XiSuivant(handle, 0))
            v.push_back(*static_cast<Article*>(XiTravail(handle)));
        return v;
    }

    TypeHandleXi handle = nullptr;
    TNetXi* table = nullptr;
    int declarations = 0;
    bool refuserNegatifs = false;
    std::vector<uint8_t> signales;
    std::vector<int32_t> convertis; // the identifier each conversion was given
    // Each run of the after-load step: the records then, whether the base was
    // loading, whether from the server's stream.
    struct ApresChargement {
        int64_t articles;
        bool chargement, chargementServeur;
        bool operator==(const ApresChargement&) const = default;
    };
    std::vector<ApresChargement> apresChargement;
    bool echecApresChargement = false;
};

inline TypeVersion Version(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    TypeVersion v;
    v.Parties = {a, b, c, d};
    return v;
}

} // namespace nbtest
