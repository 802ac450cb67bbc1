// A subject deleted through the web service on the sample base takes its
// courses with it: the service's operations, called as the SOAP processing
// calls them, over the model loaded from the loopback data server; after
// the deletion the courses are gone from the service's answers, from the
// model's copy and from the server's base, and nothing names the subject.
#include "../model/ModeleLoopback.h"
#include "../model/ReferencesBase.h"

#include "model/tables/SupMatiere.h"
#include "webservice/PortsSvcW.h"
#include "webservice/TypesSoap.h"

#include "runtime/Octets.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace suppression_matiere_service {

struct GrainePlan {
    static loopback::Seed graine() { return qzmodele::graineDemo(); }
};

ValeurSoap Appeler(const std::string& nom, ArgumentsSoap arguments)
{
    const OperationSoap* op = TableOperationsSvcW().Chercher(nom);
    if (!op)
        throw std::runtime_error("no operation " + nom);
    return op->Gestionnaire(arguments);
}

} // namespace suppression_matiere_service
} // namespace

using SuppressionMatiereService = qzmodele::ModeleLoopbackSur<suppression_matiere_service::GrainePlan>;

TEST_F(SuppressionMatiereService, TheSubjectsCoursesGoWithItForTheServiceTheCopyAndTheServer)
{
    using namespace suppression_matiere_service;
    const qzmodele::ConnecteSurProfil1 profil;
    constexpr int kMatieres = 11, kCours = 27;
    constexpr std::size_t kMatiereDuCours = 27;

    // The sample's subject with the most courses.
    std::map<std::int32_t, std::size_t> coursParMatiere;
    for (const auto& [id, c] : server->store().records(kCours))
        ++coursParMatiere[LireI32(c.data() + kMatiereDuCours)];
    std::int32_t matiere = 0;
    for (const auto& [id, n] : coursParMatiere)
        if (id != 0 && server->store().find(kMatieres, id) && (matiere == 0 || n > coursParMatiere[matiere]))
            matiere = id;
    ASSERT_NE(matiere, 0);
    ASSERT_GT(coursParMatiere[matiere], 1u);
    const std::uint32_t cle = qzmodele::Numero(TableMatiere(), matiere);
    ASSERT_NE(cle, 0u);

    const auto tous = std::get<std::vector<std::uint32_t>>(Appeler("TousLesCours", {}));
    const auto siens = std::get<std::vector<std::uint32_t>>(Appeler("CoursMatiere", {cle}));
    ASSERT_EQ(siens.size(), coursParMatiere[matiere]);

    EXPECT_NO_THROW(Appeler("SupprimerMatiere", {cle}));

    EXPECT_FALSE(std::get<bool>(Appeler("CleMatiereEstValide", {cle})));
    for (std::uint32_t c : siens)
        EXPECT_FALSE(std::get<bool>(Appeler("CleCoursEstValide", {c}))) << "course " << c;
    EXPECT_EQ(std::get<std::vector<std::uint32_t>>(Appeler("TousLesCours", {})).size(), tous.size() - siens.size());

    // The server's base: no course of the subject, nothing names it.
    qzmodele::RecordsBase serveur;
    for (int slot = 0; slot < loopback::Store::kTables; ++slot)
        for (const auto& [id, r] : server->store().records(slot))
            serveur[slot][id] = r;
    EXPECT_FALSE(serveur[kMatieres].count(matiere));
    EXPECT_TRUE(qzmodele::ReferencesVers(serveur, kMatieres, matiere).empty());
    EXPECT_TRUE(qzmodele::ReferencesPendantes(serveur).empty());
    EXPECT_EQ(serveur[kCours].size(), tous.size() - siens.size());
}
