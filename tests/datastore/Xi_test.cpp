#include "datastore/Xi.h"
#include "datastore/XiEnBloc.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rec {
    uint32_t Code;
    int32_t Groupe;
    TypeChaineCourte<15> Nom;
    uint8_t Octet;
};

bool Zero(const Rec& r)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&r);
    return std::all_of(b, b + sizeof r, [](unsigned char c) { return c == 0; });
}

// Record numbers of an index, in index order.
std::vector<uint32_t> Ordre(XiTable<Rec>& t, int32_t index)
{
    std::vector<uint32_t> r;
    for (uint32_t p = 1; p <= t.nombre(); ++p)
        r.push_back(t.numeroALaPosition(p, index));
    return r;
}

// Index 1: Groupe (not unique). Index 2: Nom (unique, collation). Index 3:
// Groupe then Octet descending (not unique).
struct Table : XiTable<Rec> {
    Table(int32_t maximum = 0) : XiTable<Rec>(maximum, 3)
    {
        definirIndex(1, 1, false);
        definirSegment(1, 1, &Rec::Groupe, ComparerEntiers);
        definirIndex(2, 1, true);
        definirSegment(2, 1, &Rec::Nom, ComparerChainesCourtes);
        definirIndex(3, 2, false);
        definirSegment(3, 1, &Rec::Groupe, ComparerEntiers32);
        definirSegment(3, 2, &Rec::Octet, ComparerOctetsInverse);
    }

    XiResultat ajouter(int32_t groupe, const std::string& nom, uint8_t octet = 0)
    {
        travail() = Rec{};
        travail().Groupe = groupe;
        travail().Nom.Affecter(nom);
        travail().Octet = octet;
        return inserer();
    }

    std::vector<uint32_t> ordre(int32_t index) { return Ordre(*this, index); }

    // Checks that every index holds each live record once, in (key, number)
    // order.
    void verifier()
    {
        const uint32_t n = nombre();
        std::vector<uint32_t> vivants = ordre(0);
        ASSERT_TRUE(std::is_sorted(vivants.begin(), vivants.end()));
        for (uint32_t p = 1; p <= n; ++p)
            ASSERT_EQ(positionDeNumero(vivants[p - 1], 0), p);
        for (int32_t i = 1; i <= 3; ++i) {
            std::vector<uint32_t> o = ordre(i);
            ASSERT_EQ(o.size(), n);
            std::vector<uint32_t> tri = o;
            std::sort(tri.begin(), tri.end());
            ASSERT_EQ(tri, vivants) << "index " << i;
            for (uint32_t p = 1; p <= n; ++p)
                ASSERT_EQ(positionDeNumero(o[p - 1], i), p) << "index " << i;
            for (uint32_t p = 1; p < n; ++p) {
                Rec a{}, b{};
                ASSERT_TRUE(lire(o[p - 1], a));
                ASSERT_TRUE(lire(o[p], b));
                int c = 0;
                if (i == 1 || i == 3)
                    c = ComparerEntiers(&a.Groupe, &b.Groupe);
                if (i == 2)
                    c = ComparerChainesCourtes(&a.Nom, &b.Nom, sizeof a.Nom);
                if (i == 3 && c == 0)
                    c = ComparerOctetsInverse(&a.Octet, &b.Octet);
                ASSERT_TRUE(c < 0 || (c == 0 && o[p - 1] < o[p])) << "index " << i << " position " << p;
            }
        }
    }
};

TEST(XiPages, SizesFollowTheRecordSizeAndTheMaximum)
{
    struct Case {
        int32_t maximum, taille;
        int32_t tailleAttendue, page;
        uint32_t parPage;
    } cases[] = {
        {0, 7, 8, 8 * 1024, 1024},
        {0, 300, 300, 262144, 873},
        {-1, 256, 256, 262144, 1024},
        {10, 100, 100, 1000, 10},
        {100000, 64, 64, 262144, 4096},
    };
    for (const Case& c : cases) {
        TypeHandleXi h = nullptr;
        XiCreer(h, c.maximum, c.taille, 0);
        EXPECT_EQ(XiTailleEnregistrement(h), c.tailleAttendue);
        EXPECT_EQ(XiTaillePage(h), c.page);
        EXPECT_EQ(XiEnregistrementsParPage(h), c.parPage);
        EXPECT_EQ(XiNombrePages(h), 0u);
        XiLiberer(h);
    }
    // A maximum of 10 records of 100 bytes: one page holds them all.
    TypeHandleXi h = nullptr;
    XiCreer(h, 10, 100, 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(XiInserer(h));
    EXPECT_EQ(XiNombrePages(h), 1u);
    EXPECT_FALSE(XiInserer(h));
    EXPECT_EQ(XiStatut(), -1);
    XiLiberer(h);
}

TEST(XiNumbers, FreeNumbersAreReusedSmallestFirstAndTheNumberingShrinks)
{
    Table t;
    auto r = t.ajouter(1, "a");
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(t.numeroCourant(), 1u);
    t.supprimer();
    EXPECT_EQ(t.nombre(), 0u);
    EXPECT_EQ(XiNombrePages(t.handle()), 0u);
    EXPECT_TRUE(XiNumerosLibres(t.handle()).empty());
    t.ajouter(1, "a");
    EXPECT_EQ(t.numeroCourant(), 1u);
    for (const char* n : {"b", "c", "d", "e"})
        t.ajouter(1, n);
    ASSERT_EQ(t.nombre(), 5u);
    t.allerA(2);
    t.supprimer();
    t.allerA(4);
    t.supprimer();
    EXPECT_EQ(XiNumerosLibres(t.handle()), (std::vector<uint32_t>{2, 4}));
    t.allerA(5);
    t.supprimer();
    EXPECT_EQ(XiNumerosLibres(t.handle()), (std::vector<uint32_t>{2}));
    t.ajouter(1, "x");
    EXPECT_EQ(t.numeroCourant(), 2u);
    t.ajouter(1, "y");
    EXPECT_EQ(t.numeroCourant(), 4u);
    t.ajouter(1, "z");
    EXPECT_EQ(t.numeroCourant(), 5u);
    t.verifier();

    // Emptying from the top and from the bottom both leave nothing behind.
    for (uint32_t n : {1u, 5u, 3u, 2u, 4u}) {
        ASSERT_TRUE(t.allerA(n));
        ASSERT_TRUE(t.supprimer());
    }
    EXPECT_EQ(XiNombrePages(t.handle()), 0u);
    EXPECT_TRUE(XiNumerosLibres(t.handle()).empty());
    t.ajouter(1, "a");
    EXPECT_EQ(t.numeroCourant(), 1u);

    Rec tampon{};
    tampon.Code = 99;
    EXPECT_FALSE(t.lire(0, tampon));
    EXPECT_TRUE(Zero(tampon));
    EXPECT_EQ(XiNombre(nullptr), 0u);
}

TEST(XiNumbers, PagesAreReleasedFromTheEndOnly)
{
    TypeHandleXi h = nullptr;
    XiCreer(h, 0, 256, 0); // 1024 records per page
    for (int i = 0; i < 2100; ++i)
        XiInserer(h);
    EXPECT_EQ(XiNombrePages(h), 3u);
    for (uint32_t n = 1; n <= 1024; ++n) { // the first page empties: it stays
        XiAllerA(h, n);
        XiSupprimer(h);
    }
    EXPECT_EQ(XiNombrePages(h), 3u);
    for (uint32_t n = 2100; n > 2048; --n) {
        XiAllerA(h, n);
        XiSupprimer(h);
    }
    EXPECT_EQ(XiNombrePages(h), 2u);
    EXPECT_EQ(XiNombre(h), 1024u);
    XiLiberer(h);
}

TEST(XiPages, StorageGrowsWithTheRecordsAndKeepsThemThroughCopies)
{
    // 1024 records of 256 bytes per page; a page's storage grows as records
    // are added, so contents must survive every growth and every copy.
    TypeHandleXi h = nullptr;
    XiCreer(h, 0, 256, 0);
    auto ecrire = [](TypeHandleXi t, uint32_t valeur) {
        std::memset(XiTravail(t), 0, 256);
        std::memcpy(XiTravail(t), &valeur, sizeof valeur);
        std::memcpy(static_cast<std::byte*>(XiTravail(t)) + 252, &valeur, sizeof valeur);
        return XiInserer(t);
    };
    auto verifier = [](TypeHandleXi t, uint32_t n, uint32_t valeur) {
        std::array<std::byte, 256> r{};
        ASSERT_TRUE(XiLire(t, n, r.data())) << n;
        uint32_t debut = 0, fin = 0;
        std::memcpy(&debut, r.data(), 4);
        std::memcpy(&fin, r.data() + 252, 4);
        EXPECT_EQ(debut, valeur) << n;
        EXPECT_EQ(fin, valeur) << n;
    };
    for (uint32_t v = 1; v <= 700; ++v)
        ASSERT_TRUE(ecrire(h, v * 7));
    TypeHandleXi copie = nullptr;
    XiDupliquer(h, copie);
    ASSERT_NE(copie, nullptr);
    for (uint32_t v = 701; v <= 1500; ++v) {
        ASSERT_TRUE(ecrire(h, v * 7));
        ASSERT_TRUE(ecrire(copie, v * 11));
    }
    EXPECT_EQ(XiNombrePages(h), 2u);
    for (uint32_t n = 1; n <= 1500; ++n) {
        verifier(h, n, n * 7);
        verifier(copie, n, n <= 700 ? n * 7 : n * 11);
    }
    // A number inside the last page but past the highest record was never
    // written: it is not a record.
    EXPECT_FALSE(XiAllerA(h, 1600));
    std::array<std::byte, 256> r{};
    EXPECT_FALSE(XiLire(h, 1600, r.data()));
    XiLiberer(copie);
    XiLiberer(h);
}


// Inserts announced (a table being read): the storage of their pages takes
// its size at once, so the records announced stay where they were written;
// fewer or more inserts than announced are as valid.
TEST(XiPages, AnnouncedInsertsTakeTheirRoomAtOnce)
{
    const struct {
        const char* nom;
        uint32_t avant, libre, annonces, inseres;
    } cas[] = {
        {"as many as announced, over two pages", 0, 0, 1500, 1500},
        {"fewer than announced", 0, 0, 700, 5},
        {"more than announced", 0, 0, 10, 700},
        {"after records and a free number", 3, 2, 3, 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        TypeHandleXi h = nullptr;
        XiCreer(h, 0, 256, 1);
        XiDefinirIndex(h, 1, 1, false);
        XiDefinirSegmentDecalage(h, 1, 1, 0, 4, ComparerEntiers32);
        auto ajouter = [&](uint32_t valeur) {
            std::memset(XiTravail(h), 0, 256);
            std::memcpy(XiTravail(h), &valeur, sizeof valeur);
            return XiInserer(h);
        };
        for (uint32_t v = 1; v <= c.avant; ++v)
            ASSERT_TRUE(ajouter(v));
        if (c.libre) {
            ASSERT_TRUE(XiAllerA(h, c.libre));
            ASSERT_TRUE(XiSupprimer(h));
        }
        XiAnnoncer(h, c.annonces);
        std::map<uint32_t, std::pair<uint32_t, const void*>> ecrits; // number: value, place
        for (uint32_t v = 1; v <= c.inseres; ++v) {
            ASSERT_TRUE(ajouter(1000 + v));
            const uint32_t n = XiNumeroCourant(h);
            ecrits[n] = {1000 + v, XiEnregistrement(h, n)};
        }
        if (c.libre) {
            EXPECT_EQ(ecrits.begin()->first, c.libre) << "the free number first";
        }
        for (const auto& [n, ecrit] : ecrits) {
            const void* place = XiEnregistrement(h, n);
            if (c.inseres <= c.annonces) {
                EXPECT_EQ(place, ecrit.second) << n;
            }
            uint32_t valeur = 0;
            std::memcpy(&valeur, place, 4);
            EXPECT_EQ(valeur, ecrit.first) << n;
        }
        EXPECT_EQ(XiNombre(h), c.avant - (c.libre ? 1 : 0) + c.inseres);
        XiLiberer(h);
    }
}

// Tables read together (under a TChargementXi) take the storage of their
// announced records from shared blocks, cut one page after the other. The
// records stay where they were written and readable as long as their table
// lives, whatever becomes of the guard and of the other tables; a page that
// grows afterwards moves to the heap with its records, and the blocks go
// back to the system with the last page cut from them.
TEST(XiPages, TablesReadTogetherShareTheirBlocks)
{
    auto creer = [] {
        TypeHandleXi h = nullptr;
        XiCreer(h, 0, 256, 1);
        XiDefinirIndex(h, 1, 1, false);
        XiDefinirSegmentDecalage(h, 1, 1, 0, 4, ComparerEntiers32);
        return h;
    };
    auto ajouter = [](TypeHandleXi h, uint32_t valeur) {
        std::memset(XiTravail(h), 0, 256);
        std::memcpy(XiTravail(h), &valeur, sizeof valeur);
        return XiInserer(h);
    };
    auto valeur = [](TypeHandleXi h, uint32_t n) {
        uint32_t v = 0;
        std::memcpy(&v, XiEnregistrement(h, n), sizeof v);
        return v;
    };
    auto enMemoire = [](const void* p) {
        const auto page = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(4095);
        return msync(reinterpret_cast<void*>(page), 4096, MS_ASYNC) == 0;
    };

    TypeHandleXi a = creer(), b = creer();
    ASSERT_EQ(XiEnregistrementsParPage(a), 1024u);
    const std::byte* premierB = nullptr;
    {
        TChargementXi chargement;
        {
            TChargementXi imbrique;   // the outer guard's blocks serve
            XiAnnoncer(a, 1500);
            for (uint32_t v = 1; v <= 1500; ++v)
                ASSERT_TRUE(ajouter(a, v));
        }
        XiAnnoncer(b, 10);
        for (uint32_t v = 1; v <= 10; ++v)
            ASSERT_TRUE(ajouter(b, 5000 + v));
        premierB = static_cast<const std::byte*>(XiEnregistrement(b, 1));
    }
    const auto* premierA = static_cast<const std::byte*>(XiEnregistrement(a, 1));
    EXPECT_EQ(XiEnregistrement(a, 1025), premierA + 1024 * 256) << "a's second page follows its first";
    EXPECT_EQ(premierB, premierA + 1500 * 256) << "b's page follows a's";

    XiLiberer(a);
    for (uint32_t n = 1; n <= 10; ++n)
        EXPECT_EQ(valeur(b, n), 5000 + n);
    EXPECT_TRUE(enMemoire(premierB));

    // Past what was announced, once the reading is over: b's page grows
    // into the heap, and nothing holds the blocks any more.
    for (uint32_t v = 11; v <= 30; ++v)
        ASSERT_TRUE(ajouter(b, 5000 + v));
    EXPECT_NE(XiEnregistrement(b, 1), premierB);
    for (uint32_t n = 1; n <= 30; ++n)
        EXPECT_EQ(valeur(b, n), 5000 + n);
    EXPECT_FALSE(enMemoire(premierB)) << "the blocks were not given back";
    XiLiberer(b);
}

// Records rewritten under a TReecritureXi leave their non-unique indexes to
// be sorted when next read: every index must read exactly as on a twin
// table given the same changes one by one, whether or not it is read in
// the middle of the rewrite, and a unique index still refuses a duplicate.
TEST(XiReecriture, IndexesReadAsIfEachRecordHadMoved)
{
    auto creer = [] {
        TypeHandleXi h = nullptr;
        XiCreer(h, 0, 16, 3);
        XiDefinirIndex(h, 1, 1, true);   // code
        XiDefinirSegmentDecalage(h, 1, 1, 0, 4, ComparerEntiers32);
        XiDefinirIndex(h, 2, 1, false);  // group
        XiDefinirSegmentDecalage(h, 2, 1, 4, 4, ComparerEntiers32);
        XiDefinirIndex(h, 3, 2, false);  // rank, then group
        XiDefinirSegmentDecalage(h, 3, 1, 8, 4, ComparerEntiers32);
        XiDefinirSegmentDecalage(h, 3, 2, 4, 4, ComparerEntiers32);
        return h;
    };
    auto champs = [](TypeHandleXi h, int32_t code, int32_t groupe, int32_t rang) {
        auto* t = static_cast<std::byte*>(XiTravail(h));
        std::memcpy(t, &code, 4);
        std::memcpy(t + 4, &groupe, 4);
        std::memcpy(t + 8, &rang, 4);
    };
    auto ordre = [](TypeHandleXi h, int32_t index) {
        std::vector<uint32_t> r;
        for (uint32_t p = 1; p <= XiNombre(h); ++p)
            r.push_back(XiNumeroALaPosition(h, p, index));
        return r;
    };
    const struct {
        const char* nom;
        bool lectureAuMilieu;
    } cas[] = {{"no read before the end", false}, {"an index read in the middle", true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        TypeHandleXi lot = creer(), temoin = creer();
        std::mt19937 g(7);
        for (int32_t code = 1; code <= 300; ++code) {
            const int32_t groupe = static_cast<int32_t>(g() % 12), rang = static_cast<int32_t>(g() % 40);
            for (TypeHandleXi h : {lot, temoin}) {
                champs(h, code, groupe, rang);
                ASSERT_TRUE(XiInserer(h));
            }
        }
        {
            const TReecritureXi reecriture(lot);
            for (uint32_t n = 1; n <= 300; ++n) {
                const int32_t groupe = static_cast<int32_t>(g() % 12), rang = static_cast<int32_t>(g() % 40);
                for (TypeHandleXi h : {lot, temoin}) {
                    ASSERT_TRUE(XiAllerA(h, n));
                    int32_t code = 0;
                    std::memcpy(&code, XiTravail(h), 4);
                    champs(h, code, groupe, rang);
                    ASSERT_TRUE(XiModifier(h)) << n;
                }
                if (c.lectureAuMilieu && n == 150) {
                    EXPECT_EQ(ordre(lot, 2), ordre(temoin, 2));
                    EXPECT_EQ(ordre(lot, 3), ordre(temoin, 3));
                }
            }
            // A code already taken is refused by the unique index.
            ASSERT_TRUE(XiAllerA(lot, 5));
            champs(lot, 6, 0, 0);
            EXPECT_FALSE(XiModifier(lot));
            EXPECT_EQ(XiIndexDoublon(), 1);
        }
        for (int32_t index = 0; index <= 3; ++index)
            EXPECT_EQ(ordre(lot, index), ordre(temoin, index)) << "index " << index;
        XiLiberer(lot);
        XiLiberer(temoin);
    }
}

class XiSearch : public ::testing::Test {
protected:
    // Groups by number: 1:20 2:10 3:20 4:30 5:20
    void SetUp() override
    {
        for (auto [g, n] : std::vector<std::pair<int32_t, std::string>>{{20, "a"}, {10, "b"}, {20, "c"}, {30, "d"}, {20, "e"}})
            ASSERT_TRUE(t.ajouter(g, n));
    }
    XiResultat chercherGroupe(int32_t g)
    {
        t.travail() = Rec{};
        t.travail().Groupe = g;
        return t.chercher(1);
    }
    Table t;
};

TEST_F(XiSearch, RepeatedKeysComeInNumberOrderWithStatusOneThenTwoThenZero)
{
    auto r = chercherGroupe(20);
    EXPECT_EQ(r.valeur, 2u);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(t.numeroCourant(), 1u);
    EXPECT_EQ(t.suivant(1).statut, 1);
    EXPECT_EQ(t.numeroCourant(), 3u);
    EXPECT_EQ(t.suivant(1).statut, 1);
    EXPECT_EQ(t.numeroCourant(), 5u);
    EXPECT_EQ(t.suivant(1).statut, 2);
    EXPECT_EQ(t.numeroCourant(), 4u);
    EXPECT_EQ(t.travail().Groupe, 30);
    r = t.suivant(1);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(t.numeroCourant(), 0u);
    EXPECT_TRUE(Zero(t.travail()));

    // Between two keys: the next greater one, status 2; above all: past the end.
    r = chercherGroupe(25);
    EXPECT_EQ(r.valeur, 5u);
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(t.numeroCourant(), 4u);
    r = chercherGroupe(40);
    EXPECT_EQ(r.valeur, 6u);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(t.numeroCourant(), 0u);
    EXPECT_TRUE(Zero(t.travail()));
    // Index 0 has no key.
    t.allerA(3);
    EXPECT_EQ(t.chercher(0).valeur, 0u);
    EXPECT_EQ(XiStatut(), 0);

    // A record that reuses a small free number comes before older ones.
    t.allerA(1);
    t.supprimer();
    t.ajouter(20, "z");
    EXPECT_EQ(t.numeroCourant(), 1u);
    chercherGroupe(20);
    EXPECT_EQ(t.numeroCourant(), 1u);
    t.verifier();
}

TEST_F(XiSearch, TextKeysIgnoreCase)
{
    t.travail() = Rec{};
    t.travail().Nom.Affecter("C");
    auto r = t.chercher(2);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(t.numeroCourant(), 3u);
    EXPECT_EQ(t.ajouter(0, "D").statut, -2);
    EXPECT_EQ(XiIndexDoublon(), 2);
}

TEST_F(XiSearch, StepsWithoutCurrentRecordAndAtTheEnds)
{
    t.allerA(3);
    t.supprimer();
    EXPECT_TRUE(t.suivant(1)); // no current record on index 1: the first
    EXPECT_EQ(t.numeroCourant(), 2u);
    t.allerA(0);
    EXPECT_TRUE(t.precedent(1)); // the last
    EXPECT_EQ(t.numeroCourant(), 4u);
    t.premier(1);
    auto r = t.precedent(1);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TRUE(t.dernier(0));
    EXPECT_EQ(t.numeroCourant(), 5u);
    EXPECT_EQ(t.positionner(1, 99).statut, 0);
    EXPECT_EQ(t.positionner(1, 0).statut, 0);
}

TEST_F(XiSearch, DeleteKeepsThePositionSoNextSkipsOne)
{
    // Index 1 order: 2(10) 1 3 5(20) 4(30).
    chercherGroupe(20);
    ASSERT_EQ(t.numeroCourant(), 1u);
    EXPECT_EQ(t.supprimer().statut, 0);
    EXPECT_TRUE(t.suivant(1));
    EXPECT_EQ(t.numeroCourant(), 5u); // 3 took the deleted record's place
    t.supprimer();
    EXPECT_TRUE(t.precedent(1));
    EXPECT_EQ(t.numeroCourant(), 3u);
    t.supprimer();
    EXPECT_TRUE(t.suivant(0)); // another index: its first record
    EXPECT_EQ(t.numeroCourant(), 2u);
}

TEST_F(XiSearch, RefusalsWithoutCurrentRecordChangeNothing)
{
    chercherGroupe(99);
    auto r = t.supprimer();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, -3);
    t.travail().Groupe = 5;
    r = t.modifier();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, -4);
    EXPECT_EQ(t.nombre(), 5u);
    EXPECT_EQ(t.travail().Groupe, 5);
    t.verifier();
}

TEST(XiUnique, DuplicateRefusalsNameTheFirstRefusingIndex)
{
    struct R {
        int32_t a[6];
    };
    XiTable<R> t(3, 5);
    for (int32_t i = 1; i <= 5; ++i) {
        t.definirIndex(i, 1, i == 3 || i == 5);
        XiDefinirSegmentDecalage(t.handle(), i, 1, 4 * i, 4, ComparerEntiers);
    }
    for (int32_t v : {1, 2, 3}) {
        t.travail() = R{{0, v, v, v, v, v}};
        ASSERT_TRUE(t.inserer());
    }
    t.allerA(1);
    t.supprimer(); // number 1 is free
    t.travail() = R{{0, 0, 0, 2, 0, 3}};
    auto r = t.inserer();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, -2);
    EXPECT_EQ(XiIndexDoublon(), 3);
    EXPECT_EQ(t.travail().a[3], 2); // work record unchanged
    EXPECT_EQ(XiNumerosLibres(t.handle()), (std::vector<uint32_t>{1}));
    t.travail() = R{{0, 9, 9, 9, 9, 9}};
    ASSERT_TRUE(t.inserer());
    EXPECT_EQ(t.numeroCourant(), 1u);
    EXPECT_EQ(XiIndexDoublon(), 0);

    // Modify: to another record's key -5; nothing changes.
    t.allerA(2);
    t.travail().a[5] = 3;
    r = t.modifier();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, -5);
    EXPECT_EQ(XiIndexDoublon(), 5);
    R stocke{};
    t.lire(2, stocke);
    EXPECT_EQ(stocke.a[5], 2);
    EXPECT_EQ(t.travail().a[5], 3);

    // Full: -1, the uniqueness check does not run.
    t.travail() = R{{0, 7, 7, 7, 7, 7}};
    r = t.inserer();
    EXPECT_EQ(r.statut, -1);
    EXPECT_EQ(XiIndexDoublon(), 5);
    EXPECT_EQ(t.numeroCourant(), 2u);

    // Modify to the key it already holds: accepted.
    t.allerA(2);
    r = t.modifier();
    EXPECT_TRUE(r);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(XiIndexDoublon(), 0);
}

TEST_F(XiSearch, ModifyMovesTheRecordInTheIndexesWhoseKeyChanged)
{
    EXPECT_EQ(t.ordre(1), (std::vector<uint32_t>{2, 1, 3, 5, 4}));
    t.allerA(2);
    t.travail().Groupe = 25;
    EXPECT_EQ(t.modifier().statut, 0);
    EXPECT_EQ(t.ordre(1), (std::vector<uint32_t>{1, 3, 5, 2, 4}));
    t.allerA(4);
    t.travail().Groupe = 0;
    t.modifier();
    EXPECT_EQ(t.ordre(1), (std::vector<uint32_t>{4, 1, 3, 5, 2}));
    t.allerA(5);
    t.travail().Groupe = 20; // same key: nothing moves
    t.modifier();
    EXPECT_EQ(t.ordre(1), (std::vector<uint32_t>{4, 1, 3, 5, 2}));
    EXPECT_EQ(t.ordre(2), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    t.verifier();
}

TEST_F(XiSearch, PositionStackAndPositionQueries)
{
    t.allerA(3);
    t.empiler();
    t.allerA(5);
    EXPECT_TRUE(t.depiler());
    EXPECT_EQ(XiStatut(), 1);
    EXPECT_EQ(t.numeroCourant(), 3u);

    t.allerA(4); // status 1
    EXPECT_FALSE(t.depiler());
    EXPECT_EQ(XiStatut(), 1); // empty stack: unchanged
    EXPECT_FALSE(XiDepiler(nullptr));
    XiEmpiler(nullptr);

    t.allerA(0);
    t.empiler();
    t.allerA(2);
    EXPECT_FALSE(t.depiler());
    EXPECT_EQ(t.numeroCourant(), 0u);
    EXPECT_TRUE(Zero(t.travail()));

    t.allerA(5);
    t.empiler();
    t.supprimer();
    t.allerA(1);
    auto r = t.depiler(); // the pushed record is gone
    EXPECT_FALSE(r);
    EXPECT_EQ(r.statut, 0);

    // Index 1 order: 2 1 3 4.
    t.allerA(1);
    t.travail().Groupe = 77; // unsaved edit, lost by the query
    EXPECT_EQ(t.positionDeNumero(3, 1), 3u);
    EXPECT_EQ(t.numeroCourant(), 1u);
    EXPECT_EQ(t.travail().Groupe, 20);
    EXPECT_EQ(t.numeroALaPosition(1, 1), 2u);
    EXPECT_EQ(t.numeroALaPosition(9, 1), 0u);
    EXPECT_EQ(t.numeroCourant(), 1u);
    EXPECT_EQ(t.positionDeNumero(5, 1), 0u);
    t.travail().Groupe = 77;
    EXPECT_EQ(t.positionDeNumero(3, 4), 0u); // index 4 does not exist
    EXPECT_EQ(t.numeroALaPosition(1, 4), 0u);
    EXPECT_EQ(t.travail().Groupe, 77);

    // The current position on another index is searched.
    t.allerA(3);
    EXPECT_EQ(t.positionCourante(1), 3u);
    EXPECT_EQ(t.positionCourante(2), 3u);
}

struct Compteurs {
    int filtre = 0;
    int action = 0;
};

TEST_F(XiSearch, WalksCollectFirstThenAct)
{
    // An action that deletes every record visits each once.
    std::vector<uint32_t> vus;
    bool r = t.parcourir(1, [&](void*) {
        vus.push_back(t.numeroCourant());
        t.supprimer();
        return false;
    });
    EXPECT_FALSE(r);
    EXPECT_EQ(vus, (std::vector<uint32_t>{2, 1, 3, 5, 4}));
    EXPECT_EQ(t.nombre(), 0u);
}

TEST_F(XiSearch, WalksDoNotVisitInsertedRecordsAndStopOnTrue)
{
    std::vector<uint32_t> vus;
    t.parcourir(0, [&](void*) {
        vus.push_back(t.numeroCourant());
        t.empiler();
        t.ajouter(50, "n" + std::to_string(t.numeroCourant()));
        t.depiler();
        return false;
    });
    EXPECT_EQ(vus, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(t.nombre(), 10u);

    vus.clear();
    bool r = t.parcourir(0, [&](void*) {
        vus.push_back(t.numeroCourant());
        return vus.size() == 3;
    });
    EXPECT_TRUE(r);
    EXPECT_EQ(vus, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(t.numeroCourant(), 3u); // left where the walk stopped
    t.verifier();
}

bool FiltreGroupe20(void* arg)
{
    auto* c = static_cast<std::pair<Table*, Compteurs*>*>(arg);
    ++c->second->filtre;
    return c->first->travail().Groupe == 20;
}

bool ActionCompte(void* arg)
{
    ++static_cast<Compteurs*>(arg)->action;
    return false;
}

TEST_F(XiSearch, FilterRunsTwiceOnAcceptedAndOnceOnRefusedRecords)
{
    Compteurs c;
    std::pair<Table*, Compteurs*> arg{&t, &c};
    t.allerA(4);
    bool r = XiParcourir(t.handle(), 1, ActionCompte, &c, FiltreGroupe20, &arg, true);
    EXPECT_FALSE(r);
    EXPECT_EQ(c.action, 3);
    EXPECT_EQ(c.filtre, 5 + 3);
    EXPECT_EQ(t.numeroCourant(), 4u); // restored by the save flag
    EXPECT_FALSE(XiParcourir(nullptr, 1, ActionCompte, &c, nullptr, nullptr, false));

    // A plain routine passed as a method.
    TAppelRoutine appel([](void* p) -> int32_t { return ++*static_cast<int*>(p) == 2; });
    TypeMethodeAppel m;
    appel.CommeMethode(m);
    int n = 0;
    EXPECT_TRUE(XiParcourirMethode(t.handle(), 0, &n, m, {}, nullptr, false));
    EXPECT_EQ(n, 2);
}

TEST_F(XiSearch, CursorsFollowTheirRecordAndEndWhenItIsDeleted)
{
    for (int i = 0; i < 3; ++i)
        t.ajouter(20, "f" + std::to_string(i)); // 6, 7, 8
    Rec cle{};
    cle.Groupe = 20;
    TypeCurseurXi c;
    XiOuvrirCurseur(c, t.handle(), 1, &cle);
    Rec lu{};
    std::vector<uint32_t> vus;
    ASSERT_TRUE(XiCurseurSuivant(c, &lu));
    vus.push_back(c.Numero);
    // Delete records before and after the cursor's one; insert one before.
    t.allerA(2);
    t.supprimer();
    t.allerA(5);
    t.supprimer();
    t.ajouter(1, "g");
    ASSERT_TRUE(XiCurseurSuivant(c, &lu));
    vus.push_back(c.Numero);
    EXPECT_EQ(lu.Groupe, 20);
    ASSERT_TRUE(XiCurseurSuivant(c, &lu));
    vus.push_back(c.Numero);
    EXPECT_EQ(vus, (std::vector<uint32_t>{1, 3, 6}));
    // The cursor's own record is deleted: the cursor ends cleanly.
    t.allerA(6);
    t.supprimer();
    EXPECT_FALSE(XiCurseurSuivant(c, &lu));
    EXPECT_EQ(c.Etat, 2);
    EXPECT_EQ(c.Numero, 0u);
    EXPECT_TRUE(Zero(lu));
    EXPECT_FALSE(XiCurseurSuivant(c, &lu));

    // Deleting everything past the cursor, pages included.
    XiOuvrirCurseur(c, t.handle(), 1, &cle);
    ASSERT_TRUE(XiCurseurSuivant(c, &lu));
    while (t.dernier(0))
        t.supprimer();
    EXPECT_FALSE(XiCurseurSuivant(c, &lu));

    // Opening past the end ends at once.
    cle.Groupe = 1000;
    XiOuvrirCurseur(c, t.handle(), 1, &cle);
    EXPECT_FALSE(XiCurseurSuivant(c, &lu));
}

TEST_F(XiSearch, DuplicationIsIndependent)
{
    t.allerA(3);
    t.empiler();
    t.allerA(4);
    t.travail().Groupe = 31; // unsaved edit: the copy reloads the record
    XiTable<Rec> copie = t.dupliquer();
    EXPECT_EQ(XiStatut(), 0);
    EXPECT_EQ(copie.numeroCourant(), 4u);
    EXPECT_EQ(copie.travail().Groupe, 30);
    EXPECT_EQ(copie.nombre(), 5u);
    copie.supprimer();
    copie.travail().Groupe = 1;
    copie.travail().Nom.Affecter("q");
    copie.inserer();
    EXPECT_EQ(t.nombre(), 5u);
    Rec r{};
    EXPECT_TRUE(t.lire(4, r));
    EXPECT_EQ(r.Groupe, 30);
    EXPECT_TRUE(copie.depiler());
    EXPECT_EQ(copie.numeroCourant(), 3u);
    EXPECT_EQ(Ordre(copie, 1), (std::vector<uint32_t>{4, 2, 1, 3, 5}));
    EXPECT_EQ(t.ordre(1), (std::vector<uint32_t>{2, 1, 3, 5, 4}));
    TypeHandleXi rien = nullptr;
    XiDupliquer(nullptr, rien);
    EXPECT_EQ(rien, nullptr);
}

TEST(XiStatus, IsPerThread)
{
    Table t;
    t.ajouter(1, "a");
    t.ajouter(2, "a");
    ASSERT_EQ(XiStatut(), -2);
    int32_t autre = 99, doublon = 99;
    std::thread([&] {
        autre = XiStatut();
        doublon = XiIndexDoublon();
    }).join();
    EXPECT_EQ(autre, 0);
    EXPECT_EQ(doublon, 0);
    EXPECT_EQ(XiStatut(), -2);
}

TEST(XiRandom, IndexesStayInKeyThenNumberOrder)
{
    Table t;
    std::mt19937 g(12345);
    std::map<uint32_t, Rec> modele;
    for (int pas = 0; pas < 3000; ++pas) {
        const int op = static_cast<int>(g() % 10);
        if (op < 5) {
            const auto r = t.ajouter(static_cast<int32_t>(g() % 7), "n" + std::to_string(g() % 400),
                                     static_cast<uint8_t>(g() % 3));
            if (r)
                modele[t.numeroCourant()] = t.travail();
            else
                ASSERT_EQ(r.statut, -2);
        } else if (op < 8 && !modele.empty()) {
            auto it = modele.begin();
            std::advance(it, static_cast<long>(g() % modele.size()));
            ASSERT_TRUE(t.allerA(it->first));
            ASSERT_TRUE(t.supprimer());
            modele.erase(it);
        } else if (!modele.empty()) {
            auto it = modele.begin();
            std::advance(it, static_cast<long>(g() % modele.size()));
            ASSERT_TRUE(t.allerA(it->first));
            t.travail().Groupe = static_cast<int32_t>(g() % 7);
            t.travail().Octet = static_cast<uint8_t>(g() % 3);
            if (t.modifier())
                it->second = t.travail();
        }
        if (pas % 100 == 0)
            t.verifier();
        // Numbers stay dense.
        const uint32_t plusHaut = modele.empty() ? 0 : modele.rbegin()->first;
        ASSERT_EQ(plusHaut, t.nombre() + XiNumerosLibres(t.handle()).size());
    }
    t.verifier();
    for (const auto& [n, rec] : modele) {
        Rec lu{};
        ASSERT_TRUE(t.lire(n, lu));
        ASSERT_EQ(std::memcmp(&lu, &rec, sizeof lu), 0);
    }
}

// A table loaded record by record and read only then (a base being read):
// the indexes place the records inserted since their last read before they
// are read, whichever way the reading starts.
TEST(XiRandom, ALoadThenTheFirstReadGiveTheKeyThenNumberOrder)
{
    enum class Lecture { Position, Recherche, Curseur, Modification, Suppression };
    for (const Lecture lecture :
         {Lecture::Position, Lecture::Recherche, Lecture::Curseur, Lecture::Modification, Lecture::Suppression}) {
        SCOPED_TRACE(static_cast<int>(lecture));
        Table t;
        std::mt19937 g(777);
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(t.ajouter(static_cast<int32_t>(g() % 50), "n" + std::to_string(i), static_cast<uint8_t>(g() % 3)));
        switch (lecture) {
        case Lecture::Position: break;
        case Lecture::Recherche: {
            // The first record of group 10 by index 1, then the next ones of
            // the group in number order.
            t.travail() = Rec{};
            t.travail().Groupe = 10;
            ASSERT_TRUE(t.chercher(1));
            uint32_t precedent = t.numeroCourant();
            while (t.suivant(1) && t.travail().Groupe == 10) {
                EXPECT_GT(t.numeroCourant(), precedent);
                precedent = t.numeroCourant();
            }
            break;
        }
        case Lecture::Curseur: {
            Rec cle{};
            cle.Groupe = 49;
            TypeCurseurXi c{};
            XiOuvrirCurseur(c, t.handle(), 3, &cle);
            Rec lu{};
            int32_t groupe = 49;
            while (XiCurseurSuivant(c, &lu)) {
                EXPECT_GE(lu.Groupe, groupe);
                groupe = lu.Groupe;
            }
            break;
        }
        case Lecture::Modification:
            ASSERT_TRUE(t.allerA(1000));
            t.travail().Groupe = 51;
            ASSERT_TRUE(t.modifier());
            ASSERT_EQ(t.numeroALaPosition(2000, 1), 1000u);
            break;
        case Lecture::Suppression:
            ASSERT_TRUE(t.allerA(1000));
            ASSERT_TRUE(t.supprimer());
            break;
        }
        t.verifier();
    }
}


// Keys read in their order go to the end of a unique index: the key equal
// to the last one (case ignored) is still refused, a smaller one still
// takes its place inside.
TEST(XiUnique, KeysInOrderThenAnEqualAndASmallerKey)
{
    Table t;
    for (const char* nom : {"a", "b", "c", "d"})
        ASSERT_TRUE(t.ajouter(1, nom));
    const struct {
        const char* nom;
        int32_t statut;
    } cas[] = {{"D", -2}, {"e", 1}, {"E", -2}, {"bb", 1}, {"a", -2}, {"0", 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(t.ajouter(1, c.nom).statut, c.statut);
        if (c.statut == -2) {
            EXPECT_EQ(XiIndexDoublon(), 2);
        }
    }
    EXPECT_EQ(t.ordre(2), (std::vector<uint32_t>{7, 1, 2, 6, 3, 4, 5}));
    t.verifier();
}

// A non-unique index places the records inserted since its last read when
// it is read again, whatever their order against each other and against
// the records placed before.
TEST(XiRandom, RecordsInsertedSinceTheLastReadInAnyOrder)
{
    const struct {
        const char* nom;
        std::vector<int32_t> avant, apres; // groups inserted before and after a read
    } cas[] = {
        {"in order after the placed ones", {1, 2, 3}, {4, 5, 6}},
        {"in order, equal to the last placed", {1, 2, 3}, {3, 3, 4}},
        {"in order, the first one among the placed", {1, 5, 9}, {4, 10, 11}},
        {"out of order", {1, 5, 9}, {7, 2, 12, 0}},
        {"nothing placed before", {}, {3, 1, 2}},
        {"in order, nothing placed before", {}, {1, 1, 2}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Table t;
        int n = 0;
        for (int32_t g : c.avant)
            ASSERT_TRUE(t.ajouter(g, "n" + std::to_string(++n)));
        t.ordre(1);
        for (int32_t g : c.apres)
            ASSERT_TRUE(t.ajouter(g, "n" + std::to_string(++n)));
        t.verifier();
    }
}

// A key's record number without making it current: the search's answer,
// whatever position is tried first, the current record and the work
// record left as they were.
TEST(XiCle, TheNumberOfAKeyIsTheSearchsWhateverThePositionTried)
{
    Table t;
    const int32_t groupes[] = {5, 9, 5, 7, 9, 12, 9, 5, 3};
    for (std::size_t i = 0; i < std::size(groupes); ++i)
        ASSERT_TRUE(t.ajouter(groupes[i], "n" + std::to_string(i)));
    ASSERT_TRUE(t.allerA(4));
    ASSERT_TRUE(t.supprimer()); // a 7 gone: its key is found no more
    ASSERT_TRUE(t.ajouter(9, "tard")); // number 4 again, pending in index 1
    ASSERT_TRUE(t.allerA(6));
    t.travail().Octet = 77; // an edit not written
    const Rec travail = t.travail();

    const uint32_t n = t.nombre();
    for (int32_t g = 0; g <= 14; ++g) {
        uint32_t attendu = 0;
        for (uint32_t numero = 1; numero <= 9 && attendu == 0; ++numero) {
            Rec r{};
            if (t.lire(numero, r) && r.Groupe == g)
                attendu = numero;
        }
        Rec cle{};
        cle.Groupe = g;
        for (uint32_t essai = 0; essai <= n + 2; ++essai)
            ASSERT_EQ(XiNumeroDeCle(t.handle(), 1, &cle, essai), attendu) << "group " << g << ", tried " << essai;
    }
    Rec cle{};
    cle.Nom.Affecter("N2");
    EXPECT_EQ(XiNumeroDeCle(t.handle(), 2, &cle), 3u) << "text keys ignore case";
    cle.Nom.Affecter("n3"); // deleted
    EXPECT_EQ(XiNumeroDeCle(t.handle(), 2, &cle, 3), 0u);
    EXPECT_EQ(XiNumeroDeCle(t.handle(), 0, &cle, 1), 0u) << "index 0 has no key";

    EXPECT_EQ(t.numeroCourant(), 6u);
    EXPECT_EQ(std::memcmp(&t.travail(), &travail, sizeof travail), 0);
    EXPECT_EQ(XiStatut(), 1) << "the status of the last call that made a record current";
    t.verifier();
}

TEST(XiCle, ARecordWhereItLiesWhileItLives)
{
    Table t;
    for (int32_t g = 1; g <= 3; ++g)
        ASSERT_TRUE(t.ajouter(g, "n" + std::to_string(g)));
    for (uint32_t n : {1u, 2u, 3u}) {
        const auto* r = static_cast<const Rec*>(XiEnregistrement(t.handle(), n));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Groupe, static_cast<int32_t>(n));
    }
    ASSERT_TRUE(t.allerA(2));
    ASSERT_TRUE(t.supprimer());
    for (uint32_t n : {0u, 2u, 4u})
        EXPECT_EQ(XiEnregistrement(t.handle(), n), nullptr) << n;
}

} // namespace
