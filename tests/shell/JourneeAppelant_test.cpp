// A caller's day through zeep against the generated large-school base: a
// subject, a teacher, a room and a diploma (with a TD group and ten
// students once those ports answer) are created, a course joins them and is
// placed, everything is read back through SOAP, and a second data client
// holds all of it.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"
#include "tools/loopback/SeedGenerator.h"
#include "webservice/PortsSvcW.h"

#include <algorithm>
#include <fstream>

namespace {

using namespace routesvcw;

// Runs one long scenario on real processes: a loopback data server loaded with a generated seed,
// the service on top of it, zeep calls as the caller, and a probe connected straight to the data
// server. The start-up helper writes the seed, starts both processes in order and keeps the
// generated course count for later comparison. The test then creates records, passes the keys it
// gets back into later calls, reads the results through SOAP, and finally looks for the same data
// in the hex records the probe holds. Later stages depend on earlier keys, so failed creations
// stop the test.
class JourneeAppelant : public RouteSvcW {
protected:
    // The data server on the generated large-school base (managing its
    // students when `etudiants`: a second base line sets the option), then
    // the service once it has published it.
    void demarrerGrandEtablissement(bool etudiants)
    {
        loopback::SeedGeneratorOptions options;
        options.profile = loopback::BaseProfile::School;
        const loopback::GeneratedSeed g = loopback::generateSeed(options);
        const fs::path graine = dossier.path() / "school.seed";
        std::string texteGraine = g.text;
        if (etudiants) {
            // The leading newline anchors the search to the start of a line, so "base " inside
            // another line does not match. The extra line goes just after the end of the line
            // found: in "x\nbase A\ny" the match is at 1, the next newline at 8, and the insertion
            // at 9, before "y".
            const std::size_t base = texteGraine.find("\nbase ");
            ASSERT_NE(base, std::string::npos);
            texteGraine.insert(texteGraine.find('\n', base + 1) + 1, "base       students=1\n");
        }
        // The stream is a temporary, destroyed at the end of this statement: the seed is flushed
        // and closed before the data server is told to open it. Binary mode keeps the newlines as
        // generated.
        std::ofstream(graine, std::ios::binary) << texteGraine;
        // The count comes from the generator, not from the service, which gives the test an
        // independent figure to compare with NombreCours.
        for (const loopback::GeneratedTable& t : g.tables)
            if (t.table == ".CRS")
                coursGeneres = t.records;
        serveur = std::make_unique<Processus>(env);
        serveur->p.start(QString::fromStdString(donnees.string()),
                         QStringList{"--port", QString::number(portDonnees), "--seed",
                                     QString::fromStdString(graine.string()), "--verbose"});
        // The service is started once the data server has announced that it is listening; the
        // second wait, on the publication message, lets the caller send SOAP calls as soon as this
        // method returns.
        ASSERT_TRUE(serveur->attendre("loopback data server on", 1, qztest::DelaiGardeMs)) << serveur->sortie;
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        ASSERT_TRUE(svc->attendre("Service web publi", 1, qztest::DelaiGardeMs)) << svc->sortie;
    }

    // One call; its result line.
    std::string un(const qztest::AppelSoap& a) { return lignesAppels("zeep", portHttp, {a})[0]; }

    // Number of courses in the generated base before the test adds its own. It stays 0 if the
    // generator returns no .CRS table, which the test rejects before using it.
    std::size_t coursGeneres = 0;
};

} // namespace

TEST_F(JourneeAppelant, UneJourneeSurLeGrandEtablissementGenere)
{
    // The TD group and the students go through the ports of tutorial groups
    // and students, when the service publishes them.
    const bool avecTDEtEtudiants = TableOperationsSvcW().Chercher("CreerTD") != nullptr &&
                                   TableOperationsSvcW().Chercher("CreerEtudiant") != nullptr;
    // The same flag sets the students option of the seed and enables the group and student steps
    // below, so the base and the calls stay in agreement. A failed ASSERT inside the helper
    // returns from the helper alone, hence the HasFatalFailure check that follows.
    demarrerGrandEtablissement(avecTDEtEtudiants);
    if (HasFatalFailure())
        return;
    ASSERT_GT(coursGeneres, 1000u);
    qztest::SondeDonnees sonde;
    // The probe starts before the first creation, so the records it is asked for at the end do not
    // exist yet at this point.
    ASSERT_TRUE(sonde.demarrer(portDonnees, "ABC", "SECRET", 180000)) << sonde.journal();

    const char* const PM = "PortMatieres";
    const char* const PE = "PortEnseignants";
    const char* const PS = "PortSalles";
    const char* const PD = "PortDiplomes";
    const char* const PC = "PortCours";
    const char* const PT = "PortTDOptions";
    const char* const PEt = "PortEtudiants";

    // The morning: what the course needs.
    const std::vector<std::string> crees = lignesAppels(
        "zeep", portHttp,
        {appel(PM, "CreerMatiere", {paire("ALibelle", texte("Journee")), paire("ACode", texte("JRN"))}),
         appel(PE, "CreerEnseignant",
               {paire("ANom", texte("Journee")), paire("APrenom", texte("Alix")), paire("ACode", texte("JRN"))}),
         appel(PS, "CreerSalle", {paire("ANom", texte("Salle Journee")), paire("ACode", texte("SJRN"))}),
         appel(PD, "CreerDiplome", {paire("ANom", texte("Diplome Journee")), paire("ACode", texte("DJRN"))}),
         appel(PC, "NombreCours")});
    // Results come back in the order of the calls, so the indexes here must follow the list above.
    // The keys stay as text and are pasted unchanged into the arguments of later calls.
    const std::string matiere = crees[0], enseignant = crees[1], salle = crees[2], diplome = crees[3];
    for (const std::string& k : {matiere, enseignant, salle, diplome})
        ASSERT_TRUE(estCle(k)) << k;
    // The count is read before CreerCours, so it must equal the generated one; the evening read
    // expects exactly one more.
    ASSERT_EQ(crees[4], std::to_string(coursGeneres));

    std::string td;
    std::vector<std::string> etudiants;
    if (avecTDEtEtudiants) {
        const std::string partition =
            un(appel(PT, "CreerPartition", {paire("ADiplome", diplome), paire("ANom", texte("Demi-groupes JRN"))}));
        // The partition hangs from the diploma and the TD from the partition, so these calls
        // cannot share one batch: each needs the key returned by the one before.
        ASSERT_TRUE(estCle(partition)) << partition;
        td = un(appel(PT, "CreerTD",
                      {paire("APartition", partition), paire("ANom", texte("TD Journee")), paire("ACode", texte("TDJ"))}));
        ASSERT_TRUE(estCle(td)) << td;
        std::vector<qztest::AppelSoap> creations;
        // The remainder keeps the day to one digit after the "0": i = 0 gives 2008-01-01, i = 8
        // gives 2008-01-09, and i = 9 returns to 2008-01-01. The first names, "Eleve 0" to "Eleve
        // 9", tell the students apart.
        for (int i = 0; i < 10; ++i)
            creations.push_back(appel(PEt, "CreerEtudiant",
                                      {paire("ANom", texte("Journee")), paire("APrenom", texte("Eleve " + std::to_string(i))),
                                       paire("ADateDeNaissance", "{\"date\": \"2008-01-0" + std::to_string(i % 9 + 1) + "\"}")}));
        etudiants = lignesAppels("zeep", portHttp, creations);
        std::vector<qztest::AppelSoap> inscriptions;
        // Two calls per student, twenty in all, with the diploma before the TD that belongs to it.
        // "null" is the answer expected from these calls, which return no value.
        for (const std::string& e : etudiants) {
            ASSERT_TRUE(estCle(e)) << e;
            inscriptions.push_back(appel(PEt, "AjouterEtudiantAuDiplome", {paire("AEtudiant", e), paire("ADiplome", diplome)}));
            inscriptions.push_back(appel(PEt, "AjouterEtudiantATDOption", {paire("AEtudiant", e), paire("ATDOption", td)}));
        }
        for (const std::string& l : lignesAppels("zeep", portHttp, inscriptions))
            EXPECT_EQ(l, "null");
    }

    // The course: an hour and a half of the subject; its teacher, room and
    // diploma (and TD) join it for weeks 3 and 5; it is placed on Thursday
    // at 14h00 (place 72 of the grid of 20 places a day), then given those
    // weeks as its own.
    const std::string cours = un(appel(PC, "CreerCours", {paire("AMatiere", matiere), paire("ADuree", "0.0625")}));
    ASSERT_TRUE(estCle(cours)) << cours;
    // Both values are in days: 3.58333 is 3 + 14/24, Thursday counted from Monday as 0, and the
    // duration 0.0625 is 1.5/24. The results are compared as text, so the place is written with
    // all the digits expected back.
    const std::string semaines = "[3, 5]", jeudi = "3.5833333333333335";
    const auto C = paire("ACours", cours);
    std::vector<qztest::AppelSoap> journee = {
        appel(PE, "ModifierDomaineEnseignantDansLeCours", {paire("AEnseignant", enseignant), C, paire("ADomaine", semaines)}),
        appel(PS, "ModifierDomaineSalleDansLeCours",
              {paire("ASalle", salle), paire("ARang", "1"), C, paire("ADomaine", semaines)}),
        appel(PD, "ModifierDomaineDiplomeDansLeCours", {paire("ADiplome", diplome), C, paire("ADomaine", semaines)}),
    };
    if (avecTDEtEtudiants)
        journee.push_back(appel(PT, "ModifierDomaineTDOptionDansLeCours",
                                {paire("ATDOption", td), C, paire("ADomaine", semaines)}));
    // Place 72 is 3 * 20 + 12, the thirteenth place of the fourth day.
    journee.push_back(appel(PC, "ModifierPlaceCours", {C, paire("APlace", jeudi)}));
    journee.push_back(appel(PC, "ModifierDomaineCours", {C, paire("ADomaine", semaines)}));
    for (const std::string& l : lignesAppels("zeep", portHttp, journee))
        EXPECT_EQ(l, "null");

    // The evening: everything read back.
    std::vector<std::pair<qztest::AppelSoap, std::string>> attendus = {
        {appel(PM, "LibelleMatiere", {paire("AMatiere", matiere)}), texte("Journee")},
        {appel(PM, "CodeMatiere", {paire("AMatiere", matiere)}), texte("JRN")},
        {appel(PE, "NomEnseignant", {paire("AEnseignant", enseignant)}), texte("Journee")},
        {appel(PE, "PrenomEnseignant", {paire("AEnseignant", enseignant)}), texte("Alix")},
        {appel(PS, "NomSalle", {paire("ASalle", salle)}), texte("Salle Journee")},
        {appel(PD, "NomDiplome", {paire("ADiplome", diplome)}), texte("Diplome Journee")},
        {appel(PC, "NombreCours"), std::to_string(coursGeneres + 1)},
        {appel(PC, "MatiereCours", {C}), matiere},
        {appel(PC, "DureeCours", {C}), "0.0625"},
        {appel(PC, "DomaineCours", {C}), semaines},
        {appel(PC, "PlaceCours", {C}), jeudi},
        {appel(PC, "CoursMatiere", {paire("AMatiere", matiere)}), "[" + cours + "]"},
        {appel(PE, "EnseignantsCours", {C}), "[" + enseignant + "]"},
        {appel(PE, "CoursEnseignant", {paire("AEnseignant", enseignant)}), "[" + cours + "]"},
        {appel(PE, "DomaineEnseignantDansLeCours", {paire("AEnseignant", enseignant), C}), semaines},
        {appel(PS, "SallesCours", {C}), "[" + salle + "]"},
        {appel(PS, "CoursSalle", {paire("ASalle", salle)}), "[" + cours + "]"},
        {appel(PS, "DomaineSalleDansLeCours", {paire("ASalle", salle), paire("ARang", "1"), C}), semaines},
        {appel(PD, "DiplomesCours", {C}), "[" + diplome + "]"},
        {appel(PD, "CoursDiplome", {paire("ADiplome", diplome)}), "[" + cours + "]"},
        {appel(PD, "DomaineDiplomeDansLeCours", {paire("ADiplome", diplome), C}), semaines},
    };
    if (avecTDEtEtudiants) {
        // The lists are expected in increasing key order. The comparison is numeric because text
        // order would put "10" before "9"; the keys were checked with estCle, so the conversion
        // has digits to read.
        std::vector<std::string> tries = etudiants;
        std::sort(tries.begin(), tries.end(), [](const std::string& a, const std::string& b) {
            return std::stoul(a) < std::stoul(b);
        });
        const std::string liste = tableau(tries);
        attendus.insert(attendus.end(), {
            {appel(PT, "TDOptionsCours", {C}), "[" + td + "]"},
            {appel(PT, "TDOptionsDiplome", {paire("ADiplome", diplome)}), "[" + td + "]"},
            {appel(PT, "NombreEtudiantsTDOption", {paire("ATDOption", td)}), "10"},
            {appel(PEt, "EtudiantsDiplome", {paire("ADiplome", diplome)}), liste},
            {appel(PEt, "EtudiantsTDOption", {paire("ATDOption", td)}), liste},
            {appel(PEt, "EtudiantsCours", {C}), liste},
            {appel(PEt, "DiplomeEtudiant", {paire("AEtudiant", etudiants[0])}), diplome},
            {appel(PEt, "CoursEtudiant", {paire("AEtudiant", etudiants[9])}), "[" + cours + "]"},
            {appel(PEt, "PrenomEtudiant", {paire("AEtudiant", etudiants[9])}), texte("Eleve 9")},
        });
    }
    {
        // All the reads go in one batch, and r[i] is matched to attendus[i] by position. EXPECT
        // lets the loop report every mismatch, with the operation and its arguments.
        std::vector<qztest::AppelSoap> appels;
        for (const auto& a : attendus)
            appels.push_back(a.first);
        const std::vector<std::string> r = lignesAppels("zeep", portHttp, appels);
        for (size_t i = 0; i < attendus.size(); ++i)
            EXPECT_EQ(r[i], attendus[i].second) << attendus[i].first.Operation << " " << attendus[i].first.Arguments;
    }

    // The second data client holds all of it: the subject, the three
    // resources, the course of that subject on Thursday 14h00 for three
    // places in weeks 3 and 5, and the relations of the course.
    const auto m = sonde.attendreEnregistrement(".MAT", "Journee");
    // The subject and the teacher share the name "Journee" but are looked up in different tables.
    // The identifiers found here are used below to recognise the course and its relations.
    ASSERT_TRUE(m) << sonde.journal();
    const auto e = sonde.attendreEnregistrement(".RES", "Journee");
    const auto s = sonde.attendreEnregistrement(".RES", "Salle Journee");
    const auto d = sonde.attendreEnregistrement(".RES", "Diplome Journee");
    ASSERT_TRUE(e && s && d) << sonde.journal();
    // Seven bytes in hex, one bit per week: the first byte, 0x28, is 8 + 32, so bits 3 and 5 are
    // set.
    const std::string semaines35 = "28000000000000";
    std::int32_t idCours = 0;
    EXPECT_TRUE(sonde.attendreTable(".CRS", [&](const std::vector<qztest::EnregistrementSonde>& t) {
        for (const auto& c : t) {
            const std::string& h = c.reseau;
            // The record is hex text, two characters per byte, hence the offsets times 2: weeks at
            // byte 2, place at byte 19, duration at byte 21, subject at byte 27. "4800" is 72 and
            // "0300" is 3, low byte first. The size test comes first because substr throws when
            // its start is past the end.
            if (h.size() >= 86 && h.substr(2 * 2, 14) == semaines35 && h.substr(19 * 2, 4) == "4800" &&
                h.substr(21 * 2, 4) == "0300" && h.substr(27 * 2, 8) == hexa32(m->identifiant)) {
                // The identifier leaves the lambda through the captured reference; 0 means that no
                // record matched, and the ASSERT below then stops the test before the relations
                // are searched with it.
                idCours = c.identifiant;
                return true;
            }
        }
        return false;
    })) << sonde.journal();
    ASSERT_NE(idCours, 0);
    std::vector<std::int32_t> participants = {e->identifiant, s->identifiant, d->identifiant};
    if (avecTDEtEtudiants) {
        const auto t = sonde.attendreEnregistrement(".RES", "TD Journee");
        ASSERT_TRUE(t) << sonde.journal();
        // The TD must stay the last element: the student relations below take it with
        // participants.back().
        participants.push_back(t->identifiant);
    }
    for (std::int32_t r : participants)
        EXPECT_TRUE(sonde.attendreTable(".RLC", [&](const std::vector<qztest::EnregistrementSonde>& t) {
            // A relation record starts with the participant, the course and the weeks, 4 + 4 + 7
            // bytes or 30 hex characters. Comparing the prefix leaves the rest of the record out
            // of the check.
            const std::string attendu = hexa32(r) + hexa32(idCours) + semaines35;
            return std::any_of(t.begin(), t.end(), [&](const auto& x) { return x.reseau.starts_with(attendu); });
        })) << r << "\n" << sonde.journal();
    if (avecTDEtEtudiants) {
        // Ten students named "Journee" (a short text in the network
        // record), each in the diploma and in the TD.
        std::vector<std::uint8_t> nom = {7};
        for (char c : std::string("Journee"))
            nom.push_back(static_cast<std::uint8_t>(c));
        const std::string nomReseau = qztest::hexaMajuscules(nom);
        EXPECT_TRUE(sonde.attendreTable(".ELE", [&](const std::vector<qztest::EnregistrementSonde>& t) {
            // Exactly ten, so a missing student and a duplicated one both fail the check.
            return std::count_if(t.begin(), t.end(), [&](const auto& x) {
                       return x.reseau.find(nomReseau) != std::string::npos;
                   }) == 10;
        })) << sonde.journal();
        // Checked for the diploma, then for the TD: ten relation records must contain the
        // identifier, one for each student enrolled.
        for (std::int32_t r : {d->identifiant, participants.back()})
            EXPECT_TRUE(sonde.attendreTable(".RRE", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::count_if(t.begin(), t.end(), [&](const auto& x) {
                           return x.reseau.find(hexa32(r)) != std::string::npos;
                       }) == 10;
            })) << r << "\n" << sonde.journal();
    }
    // Checked at the end so that it covers the refusals noted by the probe during the whole
    // scenario.
    EXPECT_TRUE(sonde.refus().empty()) << sonde.journal();
    EXPECT_EQ(sonde.arreter(), 0) << sonde.journal();
}
