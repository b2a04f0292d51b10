#include "app/WabrinApp.h"

#include "app/AboutDlg.h"
#include "app/BoardLink.h"
#include "app/FileArguments.h"
#include "app/MainFrame.h"
#include "sim/SiteField.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

namespace wabrin {

CWabrinApp::CWabrinApp(AppOptions options, bool bPacedSimulation)
    : m_options(std::move(options)), m_bPacedSimulation(bPacedSimulation) {}

CWabrinApp::~CWabrinApp() {
    ExitInstance();
}

std::string CWabrinApp::SampleFolder() {
    // An installed collector keeps the sample next to its binary; a build tree has it
    // copied there too. The source tree's res/ is the last resort.
    const QString binary = QCoreApplication::applicationDirPath();
    for (const QString& folder :
         {binary, binary + QStringLiteral("/../share/wabrin"), QStringLiteral(WABRIN_RES_DIR)}) {
        if (QFileInfo::exists(folder + QStringLiteral("/sample.qpf")))
            return QDir(folder).absolutePath().toStdString();
    }
    return {};
}

bool CWabrinApp::InitInstance() {
    if (!m_doc.OnNewDocument())
        return false;
    m_pFrame = std::make_unique<CMainFrame>(m_session);
    if (!m_pFrame->OnCreate())
        return false;
    if (m_options.bSimulate)
        m_pFrame->SetDialogFolder(SampleFolder());
    QObject::connect(m_pFrame.get(), &CMainFrame::aboutRequested, m_pFrame.get(),
                     [this] { OnAppAbout(); });

    // The board link starts while the frame is being made, before it is shown; the
    // wait cursor covers the pauses.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pLink =
        std::make_unique<CBoardLink>(m_options.strPort, m_options.bSimulate, m_bPacedSimulation);
    if (!m_options.strSite.empty()) {
        // A site that cannot be read leaves the simulated board drawing its readings.
        if (const Result<SiteModel> site = ReadSiteModel(m_options.strSite))
            m_pLink->SetSite(std::make_shared<const CSiteField>(site.value()));
        else
            std::fprintf(stderr, "wabrin: %s\n", site.error().Text().c_str());
        QObject::connect(m_pFrame.get(), &CMainFrame::recordingPositionSet, m_pFrame.get(),
                         [this](int x, int y) { m_pLink->SetSurveyorPosition(x, y); });
    }
    m_pLink->Start();
    QApplication::restoreOverrideCursor();

    // Without a window manager "maximised" means nothing: start at the screen's size.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        m_pFrame->setGeometry(pScreen->availableGeometry());
    m_pFrame->showMaximized();
    // Files given on the command line: straight to the site view, then open them.
    if (!m_options.files.empty()) {
        m_pFrame->SwitchToSiteView();
        OpenFileArguments(m_session, m_options.files);
    }
    return true;
}

void CWabrinApp::ExitInstance() {
    // Stop the thread and close the port first: no notification may reach a view that
    // is going away.
    if (m_pLink)
        m_pLink->Stop();
    m_pFrame.reset();
    m_pLink.reset();
}

void CWabrinApp::OnAppAbout() {
    CAboutDlg dlg(m_pFrame.get());
    dlg.exec();
}

} // namespace wabrin
