// Rights on the whole road: the service logged in to the data server as a
// user whose group may change but not delete (LEC of the demo sample), a
// SOAP client asking it to delete subjects, courses and a partition.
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

// A partition's TD and options go with it: without the right to delete TD
// and options, a partition that has some is refused as not deletable, and
// the base keeps it and them.
TEST_F(DroitsRoute, SansDroitDeSupprimerLesTDUnePartitionQuiEnALesGarde)
{
    ASSERT_NO_FATAL_FAILURE(demarrer());
    const char* const PT = "PortTDOptions";
    const std::vector<std::string> d =
        appels({appel("PortDiplomes", "AccederDiplomeParNomEtCode",
                      {paire("ANom", texte("Seconde A")), paire("ACode", texte("2A"))})});
    ASSERT_TRUE(estCle(d[0])) << d[0];
    const std::vector<std::string> avant = appels({appel(PT, "AccederPartitionParDiplomeEtNom",
                                                         {paire("ADiplome", d[0]), paire("ANom", texte("Langues"))}),
                                                   {PT, "TousLesTDOptions"}});
    const std::string langues = avant[0];
    ASSERT_TRUE(estCle(langues)) << langues;
    ASSERT_FALSE(elements(avant[1]).empty()) << avant[1];

    const std::vector<std::string> r = appels({appel(PT, "SupprimerPartition", {paire("APartition", langues)}),
                                               appel(PT, "ClePartitionEstValide", {paire("APartition", langues)}),
                                               {PT, "TousLesTDOptions"}});
    EXPECT_EQ(r[0], fauteAvec("SupSvcWTDOptionsUnePartitionNonSupprimable", {langues}));
    EXPECT_EQ(r[1], "true");
    EXPECT_EQ(r[2], avant[1]) << "every TD and option kept";
}
