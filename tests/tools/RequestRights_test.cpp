// The loopback data server refuses a request its sender's rights forbid,
// whatever the client checked: the demo sample's LEC may create and change
// subjects, courses and resources but delete none of them, nor the TD and
// options that a partition's or a diploma's deletion would take with it.
#include "tools/loopback/RequestRights.h"
#include "tools/loopback/ResourceRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"

#include "runtime/Octets.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Utilisateurs {
    std::vector<TypeUtilisateur> users;
    std::vector<TypeGroupeUtilisateurs> groups;
    std::vector<TypeAffectation> assignments;
};

// The demo sample as the server holds it, followed by the lines of `ajout`.
std::unique_ptr<loopback::Server> serveurDemo(const std::string& ajout = {})
{
    std::ifstream fichier(qztest::sourceDir() / "tools/loopback/demo.seed", std::ios::binary);
    std::stringstream texte;
    texte << fichier.rdbuf() << "\n" << ajout;
    loopback::Seed seed;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed(texte.str(), seed, erreur)) << erreur;
    qztest::ensureCoreApplication();
    return std::make_unique<loopback::Server>(seed);
}

Utilisateurs utilisateurs(const loopback::Server& server)
{
    return {server.users(), server.groups(), server.assignments()};
}

bool accepte(const Utilisateurs& u, const loopback::Store& store, std::uint32_t utilisateur,
             const loopback::Request& r)
{
    for (const int droit : loopback::rightsNeeded(r, store))
        if (!loopback::holdsRight(u.users, u.groups, u.assignments, utilisateur, 1, droit))
            return false;
    return true;
}

bool accepte(const Utilisateurs& u, const loopback::Store& store, std::uint32_t utilisateur, std::uint32_t code,
             loopback::Bytes data = {})
{
    return accepte(u, store, utilisateur, {0, code, 0, std::move(data)});
}

} // namespace

TEST(LoopbackRequestRights, ARequestIsRefusedWhenItsSendersGroupLacksTheRight)
{
    const auto server = serveurDemo();
    const Utilisateurs u = utilisateurs(*server);
    const loopback::Store& store = server->store();
    // SPR (1) and ABC (2) hold every right; LEC (3) none of the deletions.
    const struct {
        std::uint32_t code;
        bool spr, abc, lec;
    } cas[] = {
        {0x800E0300u, true, true, false}, // a subject
        {0x800E0302u, true, true, false}, // a set of subjects
        {0x80190300u, true, true, false}, // a course
        {0x80190301u, true, true, false}, // a set of courses
        {0x802A0302u, true, true, false}, // a set of students
        {0x80100300u, true, true, false}, // a curriculum
        {0x800E0202u, true, true, true},  // a subject's label
        {0x80190213u, true, true, true},  // a course's place
        {0x80190100u, true, true, true},  // a course's creation
        {0x80290001u, true, true, true},  // a place: no right asked
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.code));
        EXPECT_EQ(accepte(u, store, 1, c.code), c.spr);
        EXPECT_EQ(accepte(u, store, 2, c.code), c.abc);
        EXPECT_EQ(accepte(u, store, 3, c.code), c.lec);
        EXPECT_EQ(accepte(u, store, 9, c.code), loopback::rightsNeeded({0, c.code, 0, {}}, store).empty())
            << "unknown user";
    }
    // A forced subject creation (the built-in subjects) asks for no right.
    loopback::Bytes creation(49, 0);
    EXPECT_FALSE(loopback::rightsNeeded({0, 0x800E0100u, 0, creation}, store).empty());
    creation[48] = 1;
    EXPECT_TRUE(loopback::rightsNeeded({0, 0x800E0100u, 0, creation}, store).empty());

    // A user of a consultation group, or assigned to another profile, holds
    // no right of change.
    Utilisateurs v = u;
    for (auto& g : v.groups)
        if (g.Numero == 1)
            g.Type = TG_Consultation;
    EXPECT_FALSE(accepte(v, store, 2, 0x800E0202u));
    for (auto& a : v.assignments)
        a.Profil = 2;
    EXPECT_FALSE(accepte(v, store, 3, 0x800E0202u));
}

// Resources go by the kind of the resource they name: LEC creates and
// changes teachers, diplomas, TD and options and rooms but deletes none; a
// grouping asks for no right. A partition's deletion takes its TD and
// options, a diploma's its partitions': either needs the TD right once
// there is one; a consultation group changes nothing.
TEST(LoopbackRequestRights, AResourceRequestNeedsTheRightOfTheResourcesKind)
{
    // Seconde A (5040) gains a partition without TD or options.
    const auto server = serveurDemo("partition diploma=5040 name=Vide\n");
    const Utilisateurs u = utilisateurs(*server);
    const loopback::Store& store = server->store();
    std::int32_t deGenre[6] = {};
    for (const auto& [id, r] : store.records(loopback::kResourceSlot)) {
        const int genre = loopback::resourceKind(store, id);
        if (genre >= 0 && genre < 6 && deGenre[genre] == 0)
            deGenre[genre] = id;
    }
    std::int32_t avecGroupes = 0, sansGroupe = 0, diplomeAvecGroupes = 0;
    for (const auto& [id, r] : store.records(19)) {
        const bool groupes = !loopback::groupsOfPartition(store, id).empty();
        if (groupes && avecGroupes == 0) {
            avecGroupes = id;
            diplomeAvecGroupes = LireI32(r.data() + 36);
        }
        if (!groupes && sansGroupe == 0)
            sansGroupe = id;
    }
    for (std::int32_t id : deGenre)
        ASSERT_NE(id, 0);
    ASSERT_TRUE(avecGroupes && sansGroupe && diplomeAvecGroupes);

    const auto creation = [](std::uint8_t genre) {
        loopback::Bytes d(92, 0);
        d[0] = genre;
        return loopback::Request{0, 0x80110100u, 0, d};
    };
    const auto sur = [](std::uint32_t code, std::int32_t id, loopback::Bytes d = {}) {
        return loopback::Request{0, code, static_cast<std::uint32_t>(id), std::move(d)};
    };
    const struct {
        const char* nom;
        loopback::Request requete;
        bool lec;
    } cas[] = {
        {"teacher created", creation(0), true},
        {"room created", creation(5), true},
        {"teacher's name", sur(0x80110201u, deGenre[0], loopback::Bytes(31, 0)), true},
        {"diploma's name", sur(0x80110201u, deGenre[2], loopback::Bytes(31, 0)), true},
        {"TD's name", sur(0x80110201u, deGenre[3], loopback::Bytes(31, 0)), true},
        {"room's modified weeks", sur(0x80110400u, deGenre[5], loopback::Bytes(8, 0)), true},
        {"teacher deleted", sur(0x80110300u, deGenre[0]), false},
        {"grouping deleted", sur(0x80110300u, deGenre[1]), true},
        {"diploma deleted", sur(0x80110300u, diplomeAvecGroupes), false},
        {"TD deleted", sur(0x80110300u, deGenre[3]), false},
        {"option deleted", sur(0x80110300u, deGenre[4]), false},
        {"room deleted", sur(0x80110300u, deGenre[5]), false},
        {"partition with TD or options deleted", sur(0x80120300u, avecGroupes), false},
        {"partition without any deleted", sur(0x80120300u, sansGroupe), true},
    };
    Utilisateurs consultation = u;
    for (auto& g : consultation.groups)
        if (g.Numero == 3)
            g.Type = TG_Consultation;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_TRUE(accepte(u, store, 2, c.requete)) << "ABC holds every right";
        EXPECT_EQ(accepte(u, store, 3, c.requete), c.lec);
        const bool sansDroit = loopback::rightsNeeded(c.requete, store).empty();
        EXPECT_EQ(accepte(consultation, store, 3, c.requete), sansDroit);
    }

    // The diploma's deletion needs the TD right as well as its own.
    const std::vector<int> droits = loopback::rightsNeeded(sur(0x80110300u, diplomeAvecGroupes), store);
    EXPECT_EQ(droits, (std::vector<int>{13, 16}));
}

// A subject's deletion takes its courses: with courses it needs the course
// deletion right as well as its own, alone or in a set; without, its own.
TEST(LoopbackRequestRights, ASubjectWithCoursesNeedsTheCourseDeletionRightToo)
{
    const auto server = serveurDemo("subject code=SANS label=\"Sans cours\"\n");
    const loopback::Store& store = server->store();
    std::int32_t avecCours = 0, sansCours = 0;
    for (const auto& [id, r] : store.records(11)) {
        bool cours = false;
        for (const auto& [c, course] : store.records(27))
            cours = cours || LireI32(course.data() + 27) == id;
        (cours ? avecCours : sansCours) = id;
    }
    ASSERT_TRUE(avecCours && sansCours);
    const auto ensemble = [](std::vector<std::int32_t> ids) {
        loopback::Bytes d;
        AjouterU32(d, static_cast<std::uint32_t>(ids.size()));
        for (std::int32_t id : ids)
            AjouterU32(d, static_cast<std::uint32_t>(id));
        return d;
    };
    const std::vector<int> lesDeux{7, 25}, leSien{7};
    EXPECT_EQ(loopback::rightsNeeded({0, 0x800E0300u, static_cast<std::uint32_t>(avecCours), {}}, store), lesDeux);
    EXPECT_EQ(loopback::rightsNeeded({0, 0x800E0300u, static_cast<std::uint32_t>(sansCours), {}}, store), leSien);
    EXPECT_EQ(loopback::rightsNeeded({0, 0x800E0302u, 0, ensemble({sansCours, avecCours})}, store), lesDeux);
    EXPECT_EQ(loopback::rightsNeeded({0, 0x800E0302u, 0, ensemble({sansCours})}, store), leSien);
    // A count beyond the buffer reads no further than the buffer.
    loopback::Bytes tronque = ensemble({sansCours});
    PoserI32(tronque.data(), 1000);
    EXPECT_EQ(loopback::rightsNeeded({0, 0x800E0302u, 0, tronque}, store), leSien);
}
