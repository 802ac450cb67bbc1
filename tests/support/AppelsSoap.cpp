/*
 * Runs SOAP calls through a Python client in a child process. The calls are written as one JSON
 * object to the script's standard input, and its output lines, error text and exit code come back
 * in one structure. The script reads the service description from a server on the local machine,
 * which must already be listening on the given port.
 */
#include "tests/support/AppelsSoap.h"

#include "tests/support/TestSupport.h"

#include <QProcess>

#include <cstdio>

namespace qztest {

bool ClientsSoapDisponibles()
{
    // Starting Python and importing both libraries is slow, so the answer is worked out once and
    // kept for the whole process.
    static const bool disponibles = [] {
        QProcess p;
        p.start("/usr/bin/python3", {"-c", "import zeep, suds"});
        return p.waitForFinished(DelaiGardeMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return disponibles;
}

std::string TexteJson(const std::string& texte)
{
    std::string r = "\"";
    // The bytes are read as unsigned because a signed char would make UTF-8 bytes negative, and
    // they would pass the test below 0x20 and be escaped wrongly.
    for (unsigned char c : texte) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            r += u;
        } else
            r += static_cast<char>(c); // UTF-8 bytes pass as they are
    }
    return r + "\"";
}

SortieAppelsSoap AppelerSoap(const std::string& client, uint16_t port, const std::string& utilisateur,
                             const std::string& motDePasse, const std::vector<AppelSoap>& appels, int delaiMs)
{
    const std::string support = (sourceDir() / "tests" / "support").string();
    std::string travail = "{\"client\": " + TexteJson(client) + ", \"wsdl\": " +
                          TexteJson("http://127.0.0.1:" + std::to_string(port) + "/wsdl") +
                          ", \"user\": " + TexteJson(utilisateur) + ", \"password\": " + TexteJson(motDePasse) +
                          ", \"schema\": " + TexteJson((sourceDir() / "docs" / "soap-encoding.xsd").string()) + ", \"calls\": [";
    for (size_t i = 0; i < appels.size(); ++i) {
        if (i > 0)
            travail += ", ";
        // Arguments goes in as it stands, so the caller must pass valid JSON; the port and
        // operation names are quoted here.
        travail += "{\"port\": " + TexteJson(appels[i].Port) + ", \"op\": " + TexteJson(appels[i].Operation) +
                   ", \"args\": " + appels[i].Arguments + "}";
    }
    travail += "]}";

    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start("/usr/bin/python3", {QString::fromStdString(support + "/appels_soap.py")});
    SortieAppelsSoap s;
    if (!p.waitForStarted(DelaiGardeMs)) {
        s.Erreurs = "python3 did not start";
        return s;
    }
    p.write(travail.data(), static_cast<qint64>(travail.size()));
    // Ends the script's input once the pending bytes are written; a reader waiting for end of file
    // would otherwise hang.
    p.closeWriteChannel();
    // The server may run on this thread: the loop runs while the client works.
    if (!attendreQue([&] { return p.state() == QProcess::NotRunning; }, delaiMs)) {
        p.kill();
        // Collects the killed process so that its exit status and last output can be read below.
        p.waitForFinished(5000);
        s.Erreurs = "the SOAP client did not finish in time\n";
    }
    // A crash or a kill gives -1, which keeps it apart from a normal exit code.
    s.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            s.Lignes.push_back(l.toStdString());
    s.Erreurs += p.readAllStandardError().toStdString();
    return s;
}

} // namespace qztest
