// Every kind of deletion on the real road takes with it what names the
// deleted record: the model asks the loopback data server, which deletes the
// record after its dependents and pushes each deletion; afterwards no live
// record names the deleted one, neither in the server's base nor in the
// model's copy, and the copy holds the server's records.
#include "ModeleLoopback.h"
#include "ReferencesBase.h"

#include "model/tables/SupCours.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRessource.h"

#include "messaging/Octets.h"
#include "runtime/Domaine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {
namespace suppressions_loopback {

using Octets = std::vector<std::uint8_t>;

Octets record(std::size_t taille, std::initializer_list<std::pair<std::size_t, std::int32_t>> champs)
{
    Octets r(taille, 0);
    for (const auto& [at, v] : champs)
        PoserI32(r.data() + at, v);
    return r;
}

// A base in which every kind of record that can be deleted is named by the
// records that hang on it:
//  - resources: teacher DUR 560, room S101 1120, diploma TLE 1680, grouping
//    GRP 2240 (holding TLE), TD TDA 2800 (partition 1 "Langues", 44) and
//    option OPT 3360 (partition 2 "Options", 88), with labels, course
//    relations, unavailabilities, enrolments, a part link, contributions
//    per period, a quota, limited access and subject relations;
//  - subjects MATHS 228 (a simple course 102 with its memo, availability
//    and protection, a parent 204 with its child 306) and PHYS 456 (course
//    408), related to each other;
//  - curriculum CAP 52 holding module HYG 52, module LIB 104 alone, each
//    with a contribution of MATHS;
//  - student 536 in TLE and TDA;
//  - a family of each kind (15 subjects, 30 teachers, 45 diplomas, 60
//    students, 75 rooms, 90 curricula, 105 modules), each with a heading and
//    an element in it.
struct Graine {
    static loopback::Seed graine()
    {
        loopback::Seed s = qzmodele::graineDuTestAvec(
            "resource kind=teacher code=DUR name=DURAND firstname=Claire\n"
            "resource kind=room code=S101 name=\"Salle 101\" count=30\n"
            "resource kind=diploma code=TLE name=Terminale count=30\n"
            "resource kind=grouping code=GRP name=Groupement\n"
            "partition diploma=1680 name=Langues\n"
            "partition diploma=1680 name=Options\n"
            "resource kind=td code=TDA name=TD-A partition=1\n"
            "resource kind=option code=OPT name=Latin partition=2\n"
            "subject code=MATHS label=Maths\n"
            "subject code=PHYS label=Physique\n"
            "subjectlink a=MATHS b=PHYS\n"
            "curriculum label=\"CAP Cuisine\" code=CAP\n"
            "module label=Hygiene code=HYG\n"
            "module label=Libre code=LIB\n"
            "curriculum-module curriculum=CAP module=HYG\n"
            "contribution subject=228 kind=0 element=52 duration=300\n"
            "contribution subject=228 kind=2 element=104 duration=300\n"
            "periodcontribution resource=1680 contribution=20\n"
            "periodcontribution resource=2800 contribution=20\n"
            "memo number=1 text=\"Apporter les blouses\"\n"
            "course subject=228 weeks=1-20 memo=1\n"
            "course kind=0 subject=228 weeks=1-20\n"
            "course kind=1 subject=228 weeks=1-20\n"
            "course subject=456 weeks=1-20\n"
            "courserelation resource=DUR course=102 weeks=1-20\n"
            "courserelation resource=S101 course=102 weeks=1-20\n"
            "courserelation resource=TLE course=102 weeks=1-20\n"
            "courserelation resource=TDA course=408 weeks=1-20\n"
            "courserelation resource=OPT course=408 weeks=1-20\n"
            "courserelation resource=DUR course=408 weeks=1-20\n"
            "resourcerelation a=GRP b=TLE\n"
            "resourcerelation a=TLE b=TDA\n"
            "resourcerelation a=TLE b=OPT\n"
            "classlabel resource=TLE label=\"Terminale generale\"\n"
            "roomlabel resource=S101 label=\"Salle de sciences\"\n"
            "unavailability resource=560 first=0 last=3\n"
            "unavailability resource=1120 first=4 last=5\n"
            "student name=DUPONT firstname=Lea birth=12/03/2010\n"
            "enrolment student=536 resource=1680\n"
            "enrolment student=536 resource=2800\n"
            "partlink a=2800 b=3360 obligatory=0\n"
            "family kind=0 label=Matieres\n"
            "family kind=1 label=Profs\n"
            "family kind=2 label=Classes\n"
            "family kind=3 label=Eleves\n"
            "family kind=4 label=Salles\n"
            "family kind=5 label=Cursus\n"
            "family kind=6 label=Modules\n"
            "subfamily family=15 name=A\n"
            "subfamily family=30 name=A\n"
            "subfamily family=45 name=A\n"
            "subfamily family=60 name=A\n"
            "subfamily family=75 name=A\n"
            "subfamily family=90 name=A\n"
            "subfamily family=105 name=A\n"
            "familyrelation element=228 family=15 subfamily=20\n"
            "familyrelation element=560 family=30 subfamily=40\n"
            "familyrelation element=1680 family=45 subfamily=60\n"
            "familyrelation element=2800 family=45 subfamily=60\n"
            "familyrelation element=3360 family=45 subfamily=60\n"
            "familyrelation element=536 family=60 subfamily=80\n"
            "familyrelation element=1120 family=75 subfamily=100\n"
            "familyrelation element=52 family=90 subfamily=120\n"
            "familyrelation element=104 family=105 subfamily=140\n");
        // The tables no seed line writes: parent and child (204, 306), the
        // simple course's availability and protection, the teacher's quota,
        // the room's limited access, resource-subject relations.
        s.records.push_back({29, record(8, {{0, 204}, {4, 306}})});
        s.records.push_back({31, record(24, {{0, 102}, {4, 1}, {8, 0}, {12, 3}, {16, -1}})});
        Octets protection = record(40, {{0, 102}});
        protection[4] = 1;
        PoserChaineCourte(protection.data() + 5, "ABC", 32);
        s.records.push_back({34, protection});
        s.records.push_back({35, record(212, {{0, 560}, {4, 1800}})});
        Octets acces = record(44, {{4, 1120}});
        acces[0] = 5;
        acces[8] = 1;
        PoserChaineCourte(acces.data() + 9, "ABC", 32);
        s.records.push_back({33, acces});
        s.records.push_back({39, record(12, {{4, 560}, {8, 228}})});
        Octets diplome = record(12, {{4, 1680}, {8, 456}});
        diplome[0] = 2;
        s.records.push_back({39, diplome});
        return s;
    }
};

// A deletion asked through the model, of record `id` of table `slot`.
struct Cas {
    const char* nom;
    int slot;
    std::int32_t id;
    std::function<void(std::uint32_t numero)> supprimer;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const Cas kCas[] = {
    {"Subject", 11, 228, [](std::uint32_t n) { static_cast<void>(SupprimerMatiereNumero(n)); }},
    {"Teacher", 18, 560, [](std::uint32_t n) { static_cast<void>(SupprimerRessourceNumero(n)); }},
    {"Room", 18, 1120, [](std::uint32_t n) { static_cast<void>(SupprimerRessourceNumero(n)); }},
    {"Diploma", 18, 1680, [](std::uint32_t n) { static_cast<void>(SupprimerRessourceNumero(n)); }},
    {"Grouping", 18, 2240, [](std::uint32_t n) { static_cast<void>(SupprimerRessourceNumero(n)); }},
    {"TD", 18, 2800, [](std::uint32_t n) { static_cast<void>(SupprimerRessourceNumero(n)); }},
    {"Option", 18, 3360, [](std::uint32_t n) { static_cast<void>(SupprimerRessourceNumero(n)); }},
    {"Partition", 19, 44, [](std::uint32_t n) { static_cast<void>(SupprimerPartitionNumero(n)); }},
    {"Course", 27, 102,
     [](std::uint32_t n) { static_cast<void>(SupprimerCours(n, TypeDomaineHebdomadaire::Tout(), true, 0)); }},
    {"ParentCourse", 27, 204,
     [](std::uint32_t n) { static_cast<void>(SupprimerCours(n, TypeDomaineHebdomadaire::Tout(), true, 0)); }},
    {"Curriculum", 13, 52, [](std::uint32_t n) { static_cast<void>(SupprimerCursusNumero(n)); }},
    {"Module", 14, 104, [](std::uint32_t n) { static_cast<void>(SupprimerModuleNumero(n)); }},
    {"Student", 7, 536, [](std::uint32_t n) { static_cast<void>(SupprimerEleveNumero(n, 0)); }},
    {"Family", 8, 15, [](std::uint32_t n) { static_cast<void>(SupprimerFamilleDeNumero(n)); }},
};

qzmodele::RecordsBase RecordsDuServeur(const loopback::Server& server)
{
    qzmodele::RecordsBase base;
    for (int slot = 0; slot < loopback::Store::kTables; ++slot)
        for (const auto& [id, r] : server.store().records(slot))
            base[slot][id] = r;
    return base;
}

std::string Lignes(const std::vector<std::string>& lignes)
{
    std::string t;
    for (const std::string& l : lignes)
        t += l + "\n";
    return t;
}

} // namespace suppressions_loopback
} // namespace

class SuppressionsLoopback : public qzmodele::ModeleLoopbackSur<suppressions_loopback::Graine>,
                             public ::testing::WithParamInterface<suppressions_loopback::Cas> {};

TEST_P(SuppressionsLoopback, NoLiveRecordNamesTheDeletedOneOnTheServerOrInTheCopy)
{
    using namespace suppressions_loopback;
    const Cas& cas = GetParam();
    const qzmodele::ConnecteSurProfil1 profil;

    const qzmodele::RecordsBase avant = RecordsDuServeur(*server);
    ASSERT_EQ(Lignes(qzmodele::ReferencesPendantes(avant)), "") << "the base starts whole";
    ASSERT_FALSE(qzmodele::ReferencesVers(avant, cas.slot, cas.id).empty()) << "records name the one deleted";
    TTableModele* table = base->Unite(cas.slot);
    ASSERT_NE(table, nullptr);
    const std::uint32_t numero = qzmodele::Numero(*table, cas.id);
    ASSERT_NE(numero, 0u);

    cas.supprimer(numero);

    const qzmodele::RecordsBase serveur = RecordsDuServeur(*server);
    EXPECT_FALSE(serveur.count(cas.slot) && serveur.at(cas.slot).count(cas.id)) << "deleted on the server";
    EXPECT_EQ(Lignes(qzmodele::ReferencesPendantes(serveur)), "") << "the server's base";

    std::vector<std::string> illisibles;
    const qzmodele::RecordsBase copie = qzmodele::RecordsDuModele(*base, illisibles);
    EXPECT_EQ(Lignes(illisibles), "") << "the copy";
    EXPECT_EQ(Lignes(qzmodele::ReferencesPendantes(copie)), "") << "the copy";
    EXPECT_EQ(qzmodele::Numero(*table, cas.id), 0u) << "deleted in the copy";
    // The copy holds the server's records: what the server deleted with the
    // record is gone from it too.
    for (int slot = 0; slot < loopback::Store::kTables; ++slot) {
        SCOPED_TRACE(slot);
        std::set<std::int32_t> ids, idsCopie;
        if (serveur.count(slot))
            for (const auto& [id, r] : serveur.at(slot))
                ids.insert(id);
        if (copie.count(slot))
            for (const auto& [id, r] : copie.at(slot))
                idsCopie.insert(id);
        EXPECT_EQ(idsCopie, ids);
    }
}

INSTANTIATE_TEST_SUITE_P(ChaqueGenre, SuppressionsLoopback, ::testing::ValuesIn(suppressions_loopback::kCas),
                         [](const ::testing::TestParamInfo<suppressions_loopback::Cas>& i) {
                             return std::string(i.param.nom);
                         });
