// Rights on the whole road: the service logged in to the data server as a
// user whose group may change but not delete (LEC of the demo sample), a
// SOAP client asking it to delete subjects and courses.
#include "RouteSvcW.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace routesvcw;

class DroitsRoute : public RouteSvcW {
protected:
    void SetUp() override
    {
        RouteSvcW::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(EcrireFichierIdentifiants((dossier.path() / "identifiants" / "login").string(),
                                              TIdentifiants{"LEC", "LECTURE"}));
    }

    std::vector<std::string> appels(const std::vector<qztest::AppelSoap>& a)
    {
        qztest::SortieAppelsSoap s = qztest::AppelerSoap("zeep", portHttp, "LEC", "LECTURE", a);
        EXPECT_EQ(s.Code, 0) << s.Erreurs;
        std::vector<std::string> l;
        for (const std::string& x : s.Lignes)
            l.push_back(cleLue(x));
        l.resize(a.size());
        return l;
    }
};

// "[12, 14]" gives {"12", "14"}.
std::vector<std::string> elements(const std::string& ligne)
{
    std::vector<std::string> r;
    std::string e;
    for (char c : ligne) {
        if (c >= '0' && c <= '9')
            e += c;
        else if (!e.empty()) {
            r.push_back(e);
            e.clear();
        }
    }
    return r;
}

} // namespace

// Without the deletion rights of subjects and courses, every deletion is
// refused as not deletable, one key or a set, and the base keeps them all.
TEST_F(DroitsRoute, SansDroitDeSuppressionRienNEstSupprime)
{
    ASSERT_NO_FATAL_FAILURE(demarrer());
    const std::vector<std::string> avant =
        appels({{"PortMatieres", "ToutesLesMatieres"}, {"PortCours", "TousLesCours"}});
    const std::vector<std::string> m = elements(avant[0]), c = elements(avant[1]);
    ASSERT_GE(m.size(), 3u) << avant[0];
    ASSERT_GE(c.size(), 3u) << avant[1];
    const auto deux = [](const std::string& a, const std::string& b) {
        return std::stoul(a) < std::stoul(b) ? std::vector<std::string>{a, b} : std::vector<std::string>{b, a};
    };
    const std::vector<std::string> m12 = deux(m[1], m[2]), c12 = deux(c[1], c[2]);

    const std::vector<std::string> r =
        appels({appel("PortMatieres", "SupprimerMatiere", {paire("AMatiere", m[0])}),
                appel("PortMatieres", "SupprimerTableauDeMatieres", {T({m[1], m[2]})}),
                appel("PortCours", "SupprimerCours", {paire("ACours", c[0])}),
                appel("PortCours", "SupprimerTableauDeCours", {T({c[1], c[2]})}),
                {"PortMatieres", "ToutesLesMatieres"},
                {"PortCours", "TousLesCours"}});
    EXPECT_EQ(r[0], fauteAvec("SupSvcWMatieresUneMatiereNonSupprimable", {m[0]}));
    EXPECT_EQ(r[1], fauteAvec("SupSvcWMatieresDeuxMatieresNonSupprimables", m12));
    EXPECT_EQ(r[2], fauteAvec("SupSvcWCoursUnCoursNonSupprimable", {c[0]}));
    EXPECT_EQ(r[3], fauteAvec("SupSvcWCoursDeuxCoursNonSupprimables", c12));
    EXPECT_EQ(r[4], avant[0]);
    EXPECT_EQ(r[5], avant[1]);
}
