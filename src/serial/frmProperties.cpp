/*
 * Builds and runs the serial-port setup window. It has a ports page listing COM1 to COM16 with
 * probe results and a probe log, a custom page with port, device and line settings, a startup
 * group, and Apply and Close. GetPrtSetUp and GetFrmSet load stored values into the controls, user
 * edits mark the setup dirty through changed(), and SetApply writes the choices back, saves them
 * and reopens the terminal's link port. Detect first opens and closes each port with the
 * terminal's MSComm2 to class it, then probes the usable lines for a KT4 answer. Results are kept
 * both in each list line's packed item data and in tried_. The filling_ flag is set whenever code
 * itself moves a control, so such moves neither mark the setup dirty nor restart the syncing
 * between the list and the port box.
 */
#include "serial/frmProperties.h"

#include "platform/conversions.h"
#include "platform/controls.h"
#include "platform/copies.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/portmap.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "serial/frmTerminal.h"
#include "serial/modLinkNbr.h"
#include "serial/modRxEngine.h"
#include "shell/modBusy.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "shell/modStatus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

// Settings group under which GetPrtSetUp reads and SetApply writes this window's stored values.
const QString kComSet = QStringLiteral("frmComSet");
// Default line settings, used when the stored ones fail to parse and for each port's open test in
// prtScan.
const QString kDefSettings = QStringLiteral("4800,n,8,1");
// Ports COM1 to COM16 are scanned and offered; tried_ holds one entry per port at index n - 1.
constexpr int kPortCount = 16;
// The probe log keeps its last part only.
constexpr int kPLogMax = 32000;

// Port states of a list line.
enum : int { stNone = 0, stMine = 1, stFree = 3, stInUse = 4, stBad = 6 };

// Pads one-digit numbers with four spaces and two-digit ones with two, so COM9 gets four trailing
// spaces and COM12 two; the lists use a fixed font.
QString portLabel(int n)
{
    return QStringLiteral("COM") + QString::number(n) + (n < 10 ? QStringLiteral("    ") : QStringLiteral("  "));
}

// The free and own-port texts both end in a brace part, which croScan later cuts at the first '{'
// and replaces with the probe result.
QString stateText(int state, int n)
{
    switch (state) {
    case stNone: return QStringLiteral("{not present}");
    case stMine: return QStringLiteral("Chrono-") + QString::number(n) + QStringLiteral(" My {unknown}");
    case stFree: return QStringLiteral("Chrono-") + QString::number(n) + QStringLiteral(" {unknown}");
    case stInUse: return QStringLiteral("{Port In Use}");
    case stBad: return QStringLiteral("{Bad Port}");
    default: return QStringLiteral("{Unknown Error}");
    }
}

frmTerminal *term() { return frmTerminal::get(); }

// Prefix handed to controls along with click handlers; for the tab buttons it yields
// frmProperties/cmdCroTab_Click.
const QString kWhere = QStringLiteral("frmProperties/");

// The line-setting boxes of the custom setup, in the order they are made; the
// caption of each box's row is also its accessible name.
struct LineBox {
    QComboBox *frmProperties::*box;
    const char *name;
    const char *caption;
};
// One table drives creating these boxes in buildSetupPage, adding their form rows, and connecting
// their change signal in wireChanges, so the boxes must exist before wireChanges runs.
const LineBox kLineBoxes[] = {
    {&frmProperties::cboDevice, "cboDevice", "Device"},
    {&frmProperties::cboSpeed, "cboSpeed", "Speed"},
    {&frmProperties::cboParity, "cboParity", "Parity"},
    {&frmProperties::cboDataBits, "cboDataBits", "Data Bits"},
    {&frmProperties::cboStopBits, "cboStopBits", "Stop Bits"},
    {&frmProperties::cboHandshaking, "cboHandshaking", "Handshaking"},
};

// Creates a combo box carrying both an object name and an accessible name; used for the line boxes
// and both port boxes.
QComboBox *combo(QWidget *parent, const char *name, const char *accessible)
{
    return controls::named(new QComboBox(parent), QString::fromLatin1(name), QString::fromLatin1(accessible));
}

} // namespace

frmProperties::frmProperties()
    : SupportWindow("Properties")
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CSetup"));
    setWindowFlag(Qt::Window);
    resize(TwipsToPixels(7400), TwipsToPixels(5400));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(buildTabRow());
    fraPages = controls::named(new QStackedWidget(this), QStringLiteral("fraPages"));
    lay->addWidget(fraPages, 1);
    // Page order is fixed: index 0 is the ports page and index 1 the custom setup, which FixPLog,
    // offSetup and onnSetup rely on.
    fraPages->addWidget(buildPortsPage());
    fraPages->addWidget(buildSetupPage());
    lay->addWidget(buildStartupFrame());
    lay->addLayout(buildCommandRow());
    wireChanges();
    // The change wiring is already connected, so this runs under filling_ and filling the lists
    // does not mark the setup dirty.
    fillLineLists();
    // Starts with the connection-off line, which updCurCro and prtScan later replace.
    lstCurCro->addItem(QStringLiteral(" Connection = Off -------->"));
    cmdApply->setEnabled(false);
    lstCom2Cro->setEnabled(false);
    // Mode 0 opens on the custom setup page with its tab checked.
    FixPLog(0);
}

QHBoxLayout *frmProperties::buildTabRow()
{
    auto *tabs = new QHBoxLayout;
    // Tab index equals page index: cmdCroTab_Click turns index 0 into FixPLog(1), which shows page
    // 0.
    controls::makeIndexed<QPushButton>(
        cmdCroTab, this, QStringLiteral("cmdCroTab"), {QStringLiteral("Chrono-1"), QStringLiteral("Custom Setup")}, {},
        0, [this](int i) { cmdCroTab_Click(i); }, kWhere + QStringLiteral("cmdCroTab_Click"));
    // Checkable, so FixPLog can show the open page's tab as pressed.
    for (QPushButton *b : cmdCroTab) {
        b->setCheckable(true);
        tabs->addWidget(b);
    }
    tabs->addStretch(1);
    return tabs;
}

QWidget *frmProperties::buildPortsPage()
{
    auto *fraCom2Cro = controls::named(new QWidget(fraPages), QStringLiteral("fraCom2Cro"));
    auto *ports = new QVBoxLayout(fraCom2Cro);
    lstCurCro = controls::named(new QListWidget(fraCom2Cro), QStringLiteral("lstCurCro"),
                                QStringLiteral("Current Connection"));
    // Room for about two text lines; the current connection is a single line.
    lstCurCro->setMaximumHeight(lstCurCro->fontMetrics().height() * 2 + 6);
    lstCom2Cro = controls::named(new QListWidget(fraCom2Cro), QStringLiteral("lstCom2Cro"),
                                 QStringLiteral("Ports and Chronographs"));
    txtPLog = controls::named(new QPlainTextEdit(fraCom2Cro), QStringLiteral("txtPLog"), QStringLiteral("Probe Log"));
    txtPLog->setReadOnly(true);
    txtPLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (QListWidget *l : {lstCurCro, lstCom2Cro})
        l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *portButtons = new QHBoxLayout;
    cmdDetect = controls::make<QPushButton>(
        fraCom2Cro, {QStringLiteral("cmdDetect"), QStringLiteral("Detect"), [this] { cmdDetect_Click(); }}, kWhere);
    cmdTest = controls::make<QPushButton>(
        fraCom2Cro, {QStringLiteral("cmdTest"), QStringLiteral("Test"), [this] { cmdTest_Click(); }}, kWhere);
    controls::addAll(portButtons, {cmdDetect, cmdTest});
    portButtons->addStretch(1);
    ports->addWidget(lstCurCro);
    ports->addWidget(lstCom2Cro, 1);
    ports->addWidget(txtPLog, 1);
    ports->addLayout(portButtons);
    return fraCom2Cro;
}

QWidget *frmProperties::buildSetupPage()
{
    auto *fraCustom = controls::named(new QWidget(fraPages), QStringLiteral("fraCustom"));
    auto *form = new QFormLayout(fraCustom);
    for (const LineBox &l : kLineBoxes)
        this->*l.box = combo(fraCustom, l.name, l.caption);
    chkEcho = controls::make<QCheckBox>(fraCustom, {QStringLiteral("chkEcho"), QStringLiteral("Echo")}, kWhere);
    cboComPort = combo(fraCustom, "cboComPort", "Port");
    cboPortDev = combo(fraCustom, "cboPortDev", "Port Device");
    cboPortDev->setEditable(true);
    // Editable so that an unlisted device path can be typed. NoInsert keeps typed text out of the
    // item list, and SetApply reads it from currentText.
    cboPortDev->setInsertPolicy(QComboBox::NoInsert);
    // Long device names scroll in their box rather than widen the window.
    for (QComboBox *c : {cboComPort, cboPortDev}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(22);
    }
    cboPortDev->setToolTip(QStringLiteral("The device of this COM port: pick a serial device present or type its path"));
    // Says where the chosen port's device comes from; seePortDev fills it.
    labPortDev = controls::named(new QLabel(fraCustom), QStringLiteral("labPortDev"));
    labPortDev->setWordWrap(true);
    // Port rows come first, then the line boxes in table order, then Echo.
    form->addRow(QStringLiteral("Port"), cboComPort);
    form->addRow(QStringLiteral("Port Device"), cboPortDev);
    form->addRow(QString(), labPortDev);
    for (const LineBox &l : kLineBoxes)
        form->addRow(QString::fromLatin1(l.caption), this->*l.box);
    form->addRow(QString(), chkEcho);
    return fraCustom;
}

QGroupBox *frmProperties::buildStartupFrame()
{
    fraStartup = controls::named(new QGroupBox(QStringLiteral(" On Startup - Automaticaly "), this),
                                 QStringLiteral("fraStartup"));
    auto *startup = new QHBoxLayout(fraStartup);
    chkAutoConnect = controls::make<QCheckBox>(
        fraStartup, {QStringLiteral("chkAutoConnect"), QStringLiteral("Connect")}, kWhere);
    chkAutoDetect = controls::make<QCheckBox>(
        fraStartup, {QStringLiteral("chkAutoDetect"), QStringLiteral("Detect")}, kWhere);
    // The option index is ChronSelect: 0 is last used, 1 first free and 2 own choice, as GetFrmSet
    // and SaveFrmSet read and write it.
    controls::makeIndexed<QRadioButton>(optUserSelect, fraStartup, QStringLiteral("optUserSelect"),
                                        {QStringLiteral("Select Last Used"), QStringLiteral("Select First Free"),
                                         QStringLiteral("Let Me Select My Own")});
    controls::addAll(startup, {chkAutoConnect, chkAutoDetect});
    for (QRadioButton *o : optUserSelect)
        startup->addWidget(o);
    return fraStartup;
}

QHBoxLayout *frmProperties::buildCommandRow()
{
    const auto commands = controls::make<QPushButton>(
        this,
        {{QStringLiteral("cmdApply"), QStringLiteral("Apply"), [this] { cmdApply_Click(); }},
         {QStringLiteral("cmdClose"), QStringLiteral("Close"), [this] { cmdClose_Click(); }}},
        kWhere);
    // Indexes 0 and 1 follow the order of the list passed above.
    cmdApply = commands[0];
    cmdClose = commands[1];
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    controls::addAll(bottom, controls::widgets(commands));
    return bottom;
}

void frmProperties::wireChanges()
{
    // Whatever the user changes marks the setup as changed.
    auto mark = [this] { guarded(QStringLiteral("frmProperties/setDirty"), [this] { changed(); }); };
    for (const LineBox &l : kLineBoxes)
        connect(this->*l.box, &QComboBox::currentIndexChanged, this, mark);
    for (QCheckBox *c : {chkEcho, chkAutoConnect, chkAutoDetect})
        connect(c, &QCheckBox::toggled, this, mark);
    for (QRadioButton *o : optUserSelect)
        connect(o, &QRadioButton::toggled, this, mark);
    // Connected before the sync below, so on each row change the mark runs first and then the port
    // box sync.
    connect(lstCom2Cro, &QListWidget::currentRowChanged, this, mark);
    // The port row names the port the list has chosen, and the other way round.
    connect(lstCom2Cro, &QListWidget::currentRowChanged, this, [this] {
        guarded(QStringLiteral("frmProperties/lstCom2Cro_Click"), [&] {
            // The port box is empty until fillPortDevs runs, so nothing is synced before then.
            if (cboComPort->count() == 0)
                return;
            const int port = chosenPort();
            const int i = cboComPort->findData(port);
            if (i >= 0 && i != cboComPort->currentIndex()) {
                // The prior flag is saved and restored because this also runs while a caller
                // already has filling_ set. With the flag set, cboComPort_Change returns at once
                // and does not select a list row back.
                const bool was = filling_;
                filling_ = true;
                cboComPort->setCurrentIndex(i);
                filling_ = was;
            }
            seePortDev();
        });
    });
    connect(cboComPort, &QComboBox::currentIndexChanged, this, [this] {
        guarded(QStringLiteral("frmProperties/cboComPort_Change"), [this] { cboComPort_Change(); });
    });
    // Typing in the device box marks the setup; seePortDev sets its text under filling_, so that
    // change is ignored.
    connect(cboPortDev, &QComboBox::editTextChanged, this, mark);
}

void frmProperties::fillLineLists()
{
    // Item data holds the value written into the settings string. Rate is an int, parity is its
    // letter, and data and stop bits are text, so selectSettings can find them with findData.
    // Handshaking keeps its index, 0 to 3.
    filling_ = true;
    for (int i = 0; i < 4; ++i)
        cboDevice->addItem(deviceEntry(i));
    for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 56000, 57600, 115200, 128000,
                     256000})
        cboSpeed->addItem(QString::number(rate), rate);
    static const char *const parities[5][2] = {{"None", "n"}, {"Even", "e"}, {"Odd", "o"}, {"Mark", "m"}, {"Space", "s"}};
    for (const auto &p : parities)
        cboParity->addItem(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
    for (int bits = 5; bits <= 8; ++bits)
        cboDataBits->addItem(QString::number(bits), QString::number(bits));
    for (const char *stop : {"1", "1.5", "2"})
        cboStopBits->addItem(QString::fromLatin1(stop), QString::fromLatin1(stop));
    static const char *const shakes[4] = {"None", "XOn/XOff", "RTS/CTS", "RTS/CTS + XOn/XOff"};
    for (int i = 0; i < 4; ++i)
        cboHandshaking->addItem(QString::fromLatin1(shakes[i]), i);
    filling_ = false;
}

frmProperties::~frmProperties()
{
    // Signals of the controls must not reach a window that is going away.
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

void frmProperties::closeEvent(QCloseEvent *e)
{
    handleClose(e);
}

void frmProperties::lodProperties() {}

void frmProperties::extProperties(int cancel) { (void)cancel; }

// Reads one field of a list line's packed code: selector 0 gives the low 8 bits (port), 1 gives
// bits 8 to 11 (state), 2 gives bits 12 to 14 (probe flag), and any other selector gives 0. For
// 0x1305 that is port 5, state 3 (stFree) and flag 1.
int frmProperties::getItemData(int selector, int code)
{
    switch (selector) {
    case 0: return code & 0xFF;
    case 1: return (code >> 8) & 0x0F;
    case 2: return (code >> 12) & 0x07;
    default: return 0;
    }
}

// --- settings -------------------------------------------------------------

void frmProperties::selectSettings(const QString &settings, int handshaking)
{
    const QStringList parts = settings.split(u',');
    // Matches trimmed, lower-cased text against item data; no match leaves the box as it was.
    auto pick = [](QComboBox *c, const QString &value) {
        const int i = c->findData(value.trimmed().toLower());
        if (i >= 0)
            c->setCurrentIndex(i);
    };
    // Any other count of parts leaves speed, parity, data and stop bits untouched; '9600, E ,7,1'
    // selects 9600, e, 7 and 1.
    if (parts.size() == 4) {
        // Speed data is an int, so the part is converted first; a part that is not a number gives
        // 0, which no item holds.
        const int s = cboSpeed->findData(parts[0].trimmed().toInt());
        if (s >= 0)
            cboSpeed->setCurrentIndex(s);
        pick(cboParity, parts[1]);
        pick(cboDataBits, parts[2]);
        pick(cboStopBits, parts[3]);
    }
    // Handshaking is set even when the settings string was rejected, falling back to item 0, None.
    const int h = cboHandshaking->findData(handshaking);
    cboHandshaking->setCurrentIndex(h >= 0 ? h : 0);
}

QString frmProperties::settingsText() const
{
    // Builds the string from item data: 9600, e, 7 and 1 give '9600,e,7,1', the form
    // selectSettings reads back.
    return cboSpeed->currentData().toString() + u',' + cboParity->currentData().toString() + u','
        + cboDataBits->currentData().toString() + u',' + cboStopBits->currentData().toString();
}

void frmProperties::GetPrtSetUp()
{
    filling_ = true;
    // Clears filling_ on every way out of this method, an error included; it sets false rather
    // than restoring an earlier value.
    struct Done {
        bool &f;
        ~Done() { f = false; }
    } done{filling_};
    // A stored value that does not convert takes its default: a damaged
    // settings file must not keep the setup from showing.
    const int dev = int(Val(GetSetting(AppTitle, kComSet, QStringLiteral("Device"), QStringLiteral("0"))));
    // Only 0 to 3 are kept, one per cboDevice item, so a stored 7 or -1 becomes 0.
    Device = int16_t(dev >= 0 && dev < 4 ? dev : 0);
    cboDevice->setCurrentIndex(Device);
    const QString echo = GetSetting(AppTitle, kComSet, QStringLiteral("Echo"), QStringLiteral("False"));
    bool on = false;
    // A value CBool rejects leaves Echo off.
    if (!trapErrors([&] { on = CBool(echo); }))
        Err.Clear();
    Echo = on;
    chkEcho->setChecked(Echo);
    QString settings = GetSetting(AppTitle, kComSet, QStringLiteral("Settings"), kDefSettings);
    // The stored string is only checked here; if parsing raises an error, 4800,n,8,1 is shown
    // instead.
    if (!trapErrors([&] { parseLineSettings(settings); })) {
        Err.Clear();
        settings = kDefSettings;
    }
    selectSettings(settings, int(Val(GetSetting(AppTitle, kComSet, QStringLiteral("Handshaking"), QStringLiteral("0")))));
    // Runs last and still under filling_, so rebuilding the port boxes marks nothing.
    fillPortDevs();
}

void frmProperties::fillPortDevs()
{
    const bool was = filling_;
    filling_ = true;
    // The port to select is the terminal's link port, or 1 without a terminal, unless a list line
    // is chosen, in which case that line's port wins.
    int port = frmTerminal::isLoaded() ? term()->MSComm1->CommPort() : 1;
    if (QListWidgetItem *item = lstCom2Cro->currentItem())
        port = getItemData(0, item->data(Qt::UserRole).toInt());
    cboComPort->clear();
    for (int n = 1; n <= kPortCount; ++n)
        cboComPort->addItem(portLabel(n) + portDevice(n), n);
    const int i = cboComPort->findData(port);
    // A port outside 1 to 16 selects COM1.
    cboComPort->setCurrentIndex(i >= 0 ? i : 0);
    // Cleared so that chosenPort follows the list or the link again until the user picks in this
    // box.
    portPicked_ = false;
    cboPortDev->clear();
    // The drop-down offers the devices present; the edit text is set per port by seePortDev.
    cboPortDev->addItems(serialDevicesPresent());
    filling_ = was;
    // Called after filling_ is restored; seePortDev guards its own edit-text change.
    seePortDev();
}

void frmProperties::seePortDev()
{
    const int port = chosenPort();
    const QString dev = portDevice(port);
    QString from;
    // The label names where portDevice took the path from. When the environment sets it, the box
    // is disabled below and SetApply saves no device for that port.
    switch (portDeviceSource(port)) {
    case PortDeviceSource::Environment:
        from = QStringLiteral("Set by VANTRELL_COM") + QString::number(port) + QStringLiteral(" (it wins)");
        break;
    case PortDeviceSource::Settings: from = QStringLiteral("Chosen for this copy"); break;
    default: from = QStringLiteral("Standard device"); break;
    }
    // A path that does not exist on disk adds ', not present'; an empty path adds nothing.
    if (!dev.isEmpty() && !QFileInfo::exists(dev))
        from += QStringLiteral(", not present");
    const bool was = filling_;
    filling_ = true;
    cboPortDev->setEditText(dev);
    filling_ = was;
    cboPortDev->setEnabled(portDeviceSource(port) != PortDeviceSource::Environment);
    labPortDev->setText(from);
}

void frmProperties::cboComPort_Change()
{
    // Returns during code-driven changes, which also keeps the list sync in wireChanges from
    // bouncing back here.
    if (filling_)
        return;
    // Set before the list row moves. If the port has no list line, the row becomes -1, and
    // chosenPort then reads this box instead.
    portPicked_ = true;
    // The list shows the same port, when it lists it.
    const int port = cboComPort->currentData().toInt();
    int row = -1;
    // Finds the last line for this port, or -1, which clears the list selection.
    for (int i = 0; i < lstCom2Cro->count(); ++i)
        if (getItemData(0, lstCom2Cro->item(i)->data(Qt::UserRole).toInt()) == port)
            row = i;
    // Under filling_ the row change marks nothing; the one mark comes from changed() below.
    filling_ = true;
    lstCom2Cro->setCurrentRow(row);
    filling_ = false;
    seePortDev();
    changed();
}

QString frmProperties::triedDevices() const
{
    // Returns one CRLF-separated line per port, such as 'COM5 = (none): not present'. Before any
    // scan, each line shows the port's current device and 'not tried'. After a scan, it shows the
    // device recorded then and the result, with a probe result taking precedence over the
    // open-test state.
    QStringList lines;
    for (int n = 1; n <= kPortCount; ++n) {
        const Tried &t = tried_[n - 1];
        QString found;
        if (!scanned_)
            found = QStringLiteral("not tried");
        else if (t.probed)
            found = t.kt4 ? QStringLiteral("KT4") : QStringLiteral("no KT4 answered");
        else if (t.state == stInUse)
            found = QStringLiteral("in use");
        else if (t.state == stNone)
            found = QStringLiteral("not present");
        else if (t.state == stBad)
            found = QStringLiteral("could not be opened");
        else
            found = QStringLiteral("not probed");
        // After a scan, the device shown is the one recorded at scan time, even if portDevice has
        // changed since.
        const QString dev = scanned_ ? t.device : portDevice(n);
        lines << QStringLiteral("COM") + QString::number(n) + QStringLiteral(" = ")
                + (dev.isEmpty() ? QStringLiteral("(none)") : dev) + QStringLiteral(": ") + found;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void frmProperties::GetFrmSet()
{
    // Under filling_, so loading these does not mark the setup dirty.
    filling_ = true;
    chkAutoDetect->setChecked(AutoDetect);
    chkAutoConnect->setChecked(AutoConnect);
    // ChronSelect outside 0 to 2 selects the first option, Select Last Used.
    optUserSelect[ChronSelect >= 0 && ChronSelect < 3 ? ChronSelect : 0]->setChecked(true);
    filling_ = false;
}

void frmProperties::SaveFrmSet()
{
    AutoDetect = chkAutoDetect->isChecked();
    AutoConnect = chkAutoConnect->isChecked();
    // If no option is checked, ChronSelect keeps its value.
    for (int16_t i = 0; i < 3; ++i)
        if (optUserSelect[i]->isChecked())
            ChronSelect = i;
}

void frmProperties::offSetup()
{
    // Widget 1 of fraPages is the custom setup page; Close and the list stay usable while
    // detection runs.
    for (QWidget *w : std::initializer_list<QWidget *>{fraPages->widget(1), fraStartup, cmdApply, cmdDetect, cmdTest})
        w->setEnabled(false);
}

void frmProperties::onnSetup()
{
    for (QWidget *w : std::initializer_list<QWidget *>{fraPages->widget(1), fraStartup, cmdDetect, cmdTest})
        w->setEnabled(true);
    // Apply comes back only if the setup is dirty.
    cmdApply->setEnabled(SetupDirty);
}

void frmProperties::onnSelect()
{
    lstCom2Cro->setEnabled(true);
    // SelectOn mirrors whether the list can be chosen from.
    SelectOn = true;
}

void frmProperties::offSelect()
{
    lstCom2Cro->setEnabled(false);
    SelectOn = false;
}

void frmProperties::setDirty(int16_t mode)
{
    // Mode 1 marks the setup dirty and 2 clears it; any other mode leaves it as it is and only
    // refreshes Apply.
    if (mode == 1)
        SetupDirty = true;
    else if (mode == 2)
        SetupDirty = false;
    cmdApply->setEnabled(SetupDirty);
}

void frmProperties::changed()
{
    // Ignored while code fills controls, so only user edits enable Apply.
    if (!filling_)
        setDirty(1);
}

// --- probe log and pages ----------------------------------------------------

void frmProperties::ShowPLog(const QString &text, int16_t kind, bool flag)
{
    (void)flag;
    // Kind 1 is received text; any other kind is one log line that gets its own break. The flag is
    // not used.
    QString t = text;
    if (kind == 1) {
        // Received text: any line end shows as one break.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // CRLF is replaced first, so it turns into one break rather than two.
        t.replace(u'\r', u'\n');
    } else {
        t.append(u'\n');
    }
    QTextCursor c(txtPLog->document());
    c.movePosition(QTextCursor::End);
    c.insertText(t);
    // Once the log passes 32000 characters, it is cut back to its last 24000, three quarters of
    // the limit, so trimming does not happen on each append. At 32010 characters, the first 8010
    // are removed.
    if (txtPLog->document()->characterCount() > kPLogMax) {
        QTextCursor head(txtPLog->document());
        head.setPosition(txtPLog->document()->characterCount() - kPLogMax * 3 / 4);
        head.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        head.removeSelectedText();
    }
    // Keeps the newest text in view.
    txtPLog->verticalScrollBar()->setValue(txtPLog->verticalScrollBar()->maximum());
}

void frmProperties::FixPLog(int16_t mode)
{
    // Mode 1 shows page 0, the ports list and log; any other mode shows page 1, the custom setup.
    // The tab buttons are checked to match.
    const int page = mode == 1 ? 0 : 1;
    fraPages->setCurrentIndex(page);
    cmdCroTab[0]->setChecked(page == 0);
    cmdCroTab[1]->setChecked(page == 1);
}

void frmProperties::vewCom2Cro()
{
    FixPLog(1);
}

void frmProperties::updCurCro()
{
    // There is nothing to report without a terminal.
    if (!frmTerminal::isLoaded())
        return;
    CommControl *link = term()->MSComm1;
    // An open link shows as the own-port line for its port; otherwise the connection-off line is
    // shown.
    const QString text = link->PortOpen() ? stateText(stMine, link->CommPort())
                                          : QStringLiteral(" Connection = Off -------->");
    // The line is only rewritten when its text differs.
    if (lstCurCro->count() == 0)
        lstCurCro->addItem(text);
    else if (lstCurCro->item(0)->text() != text)
        lstCurCro->item(0)->setText(text);
}

void frmProperties::SetNorm()
{
    // Clears only the minimized and maximized bits, leaving the other state flags as they are.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void frmProperties::cmdCroTab_Click(int index)
{
    FixPLog(index == 0 ? 1 : 0);
}

// --- port scan and detection ------------------------------------------------

void frmProperties::prtScan()
{
    // Ports are tested through the terminal's MSComm2, which is closed first if still open; any
    // error from closing it is dropped.
    frmTerminal *t = term();
    CommControl *probe = t->MSComm2;
    lstCom2Cro->clear();
    lstCurCro->clear();
    nbrLink().getPortStates();
    // Re-added at once so that item(0) exists when the link's own port is met below.
    lstCurCro->addItem(QStringLiteral(" Connection = Off -------->"));
    ShowPLog(QStringLiteral("Detecting Communications Ports..."), 0, false);
    if (probe->PortOpen())
        trapErrors([probe] { probe->setPortOpen(false); });
    Err.Clear();
    // From here on, triedDevices reports scan results rather than 'not tried'.
    scanned_ = true;
    for (int n = 1; n <= kPortCount; ++n) {
        int state = stNone;
        QString line;
        tried_[n - 1] = Tried{portDevice(n), stNone, false, false};
        // The port the link had open is not reopened: it is listed as this copy's own port and
        // also shown as the current connection.
        if (nbrLink().linkWasOpen() && ComPort[0] == n) {
            state = stMine;
            line = portLabel(n) + stateText(state, n);
            lstCurCro->item(0)->setText(stateText(state, n));
        } else {
            int e1 = 0, e2 = 0;
            // The probe gets the default settings with no handshaking on port n; errors here are
            // dropped.
            trapErrors([probe, n] {
                probe->setSettings(kDefSettings);
                probe->setHandshaking(commNoHandshake);
                probe->setCommPort(n);
            });
            Err.Clear();
            // One open and one close are tried, keeping each error number. Both succeeding means
            // free; open 8005 with close 8012 means in use; open 8002 with close 8012 means not
            // present; anything else means a bad port.
            if (!trapErrors([probe] { probe->setPortOpen(true); }))
                e1 = Err.Number;
            Err.Clear();
            if (!trapErrors([probe] { probe->setPortOpen(false); }))
                e2 = Err.Number;
            Err.Clear();
            if (e1 == 0 && e2 == 0)
                state = stFree;
            else if (e1 == 8005 && e2 == 8012)
                state = stInUse;
            else if (e1 == 8002 && e2 == 8012)
                state = stNone;
            else
                state = stBad;
            line = portLabel(n) + stateText(state, n);
        }
        tried_[n - 1].state = state;
        // Only own, free and in-use ports become list lines, each carrying its port and state in
        // its data with flag 0. Absent and bad ports appear only in the log.
        if (state == stMine || state == stFree || state == stInUse) {
            auto *item = new QListWidgetItem(line);
            item->setData(Qt::UserRole, mkItemData(n, state, 0));
            lstCom2Cro->addItem(item);
        }
        ShowPLog(line, 0, false);
    }
    ShowPLog(QStringLiteral("...Done"), 0, false);
    nbrLink().restoreLinkPort();
    // Leaves the dirty state as it was and only refreshes Apply.
    setDirty(SetupDirty ? 1 : 2);
}

void frmProperties::croScan()
{
    ShowPLog(QStringLiteral("Scanning for ...KT-4..."), 0, false);
    // Probing works on the lines a port scan left; an empty list only logs that no free port is
    // there.
    if (lstCom2Cro->count() == 0) {
        ShowPLog(QStringLiteral("There are no free COM ports..!"), 0, false);
        return;
    }
    nbrLink().getPortStates();
    // Probe logging stays on for the whole loop and is switched off again on success and on error.
    setProbeLog(true);
    KT4Found = 0;
    UnkFound = 0;
    int port = 0;
    const bool ok = trapErrors([&] {
        for (int i = 0; i < lstCom2Cro->count(); ++i) {
            QListWidgetItem *item = lstCom2Cro->item(i);
            ShowPLog(QStringLiteral("Testing-> ") + item->text(), 0, false);
            const int code = item->data(Qt::UserRole).toInt();
            const int c = getItemData(0, code);
            const int b = getItemData(1, code);
            // In-use lines are logged as tested but skipped; only free and own lines are probed.
            if (b != stFree && b != stMine)
                continue;
            // Kept so the error message can name the port that was being probed.
            port = c;
            nbrLink().openProbe(int16_t(c));
            // A result above 99 gets one more try with the shorter wait of 100. Below 10 counts as
            // a KT4 answer; anything else counts as an unknown unit.
            int16_t r = nbrLink().probeWaitMenu(QStringLiteral("Z"), 125);
            if (r > 99)
                r = nbrLink().probeWaitMenu(QStringLiteral("Z"), 100);
            QString mark;
            int newCode = 0;
            if (r < 10) {
                ++KT4Found;
                mark = QStringLiteral("{KT-4}");
                // Both outcomes store the free state; flag 1 marks a KT4, which selCroFirst looks
                // for.
                newCode = mkItemData(c, stFree, 1);
            } else {
                ++UnkFound;
                ShowPLog(QStringLiteral("Found-> ...Nothing..."), 0, false);
                mark = QStringLiteral("{unknown}");
                newCode = mkItemData(c, stFree, 0);
            }
            if (c >= 1 && c <= kPortCount) {
                tried_[c - 1].probed = true;
                tried_[c - 1].kt4 = r < 10;
            }
            const QString text = item->text();
            const qsizetype brace = text.indexOf(u'{');
            // The line keeps its text up to the first brace and gets the new mark, so 'COM3
            // Chrono-3 {unknown}' becomes 'COM3    Chrono-3 {KT-4}'.
            item->setText((brace >= 0 ? text.left(brace) : text) + mark);
            item->setData(Qt::UserRole, newCode);
            if (r < 10) {
                ShowPLog(QStringLiteral("Found-> ***KT4***"), 0, false);
                ShowPLog(QStringLiteral("Name->") + item->text(), 0, false);
            }
            nbrLink().stopProbeWait();
        }
    });
    setProbeLog(false);
    // An error anywhere in the loop stops the probe, logs the port and skips the summary; lines
    // already probed keep their new marks.
    if (!ok) {
        Err.Clear();
        nbrLink().stopProbeWait();
        ShowPLog(QStringLiteral("Communications Error On... COM") + QString::number(port), 0, false);
        nbrLink().restoreLinkPort();
        return;
    }
    ShowPLog(QStringLiteral("Scan Complete..."), 0, false);
    if (KT4Found == 0 && UnkFound == 0) {
        ShowPLog(QStringLiteral("Warning...!\nThere are no chronogaphs present..."), 0, false);
    } else {
        ShowPLog(KT4Found == 0 ? QStringLiteral("There are no KT4 chronos present...")
                               : QStringLiteral("Number of {KT4} chronos found ( ") + QString::number(KT4Found)
                                     + QStringLiteral(" )"),
                 0, false);
        if (UnkFound > 0)
            ShowPLog(QStringLiteral("Number of {Uknown} chronos found  ( ") + QString::number(UnkFound)
                         + QStringLiteral(" )"),
                     0, false);
    }
    // The link port is put back on both the success path and the error path.
    nbrLink().restoreLinkPort();
}

void frmProperties::croDetect()
{
    // The ports page is shown first so the log is visible while scanning; vewCom2Cro shows it
    // again at the end.
    FixPLog(1);
    prtScan();
    croScan();
    vewCom2Cro();
}

void frmProperties::selCroFirst(int16_t anyFree, bool &found)
{
    // With anyFree nonzero, the first free or own line is chosen; otherwise the first line with
    // flag 1, a KT4 found by croScan. If no line fits, found stays false and the selection is
    // unchanged.
    found = false;
    for (int i = 0; i < lstCom2Cro->count(); ++i) {
        const int code = lstCom2Cro->item(i)->data(Qt::UserRole).toInt();
        const int b = getItemData(1, code);
        if (b != stFree && b != stMine)
            continue;
        if (anyFree != 0 || getItemData(2, code) == 1) {
            // Selected under filling_, so it does not mark the setup dirty.
            filling_ = true;
            lstCom2Cro->setCurrentRow(i);
            filling_ = false;
            found = true;
            return;
        }
    }
}

// --- applying the setup -------------------------------------------------------

int16_t frmProperties::chosenPort() const
{
    // Precedence: the chosen list line first, then the port box if the user picked in it, then the
    // terminal link's current port.
    if (QListWidgetItem *item = lstCom2Cro->currentItem())
        return int16_t(getItemData(0, item->data(Qt::UserRole).toInt()));
    if (portPicked_ && cboComPort->currentIndex() >= 0)
        return int16_t(cboComPort->currentData().toInt());
    return int16_t(term()->MSComm1->CommPort());
}

bool frmProperties::chkPortFree(int16_t port, const QString &what)
{
    // Looks at copies numbered 0 to 3, other than this one (AppNum), that copies::others() reports
    // as alive.
    const QList<int> alive = copies::others();
    for (int i = 0; i <= 3; ++i) {
        if (i == AppNum || !alive.contains(i))
            continue;
        const QString title = QStringLiteral("Vantrell") + QString::number(i);
        // A copy counts only if its AppRun setting names its own title, Vantrell<i>, and its
        // AppPrt equals this port. The first such copy refuses the port with a message.
        if (GetSetting(title, QStringLiteral("Pemdora"), QStringLiteral("AppRun"), QString()) != title)
            continue;
        if (Val(GetSetting(title, QStringLiteral("Pemdora"), QStringLiteral("AppPrt"), QStringLiteral("0"))) != port)
            continue;
        MsgBox(QStringLiteral("This port is not avaialble.  \r\nYou can not select  ''") + what + QStringLiteral("''"),
               vbOKOnly | vbExclamation);
        return false;
    }
    return true;
}

void frmProperties::SetApply()
{
    frmTerminal *t = term();
    CommControl *link = t->MSComm1;
    const int16_t port = chosenPort();
    // The message names the port, or, when a list line is chosen, that line's text with spaces
    // collapsed.
    QString what = QStringLiteral("COM") + QString::number(port);
    if (QListWidgetItem *item = lstCom2Cro->currentItem())
        what = item->text().simplified();
    // A refused port changes nothing, since no value has been taken from the controls yet.
    if (!chkPortFree(port, what))
        return;

    // Controls are read into the shared values before the port is touched.
    SaveFrmSet();
    Device = int16_t(std::max(0, cboDevice->currentIndex()));
    Echo = chkEcho->isChecked();
    const QString settings = settingsText();
    // Negative handshaking data becomes 0.
    const int handshaking = std::max(0, cboHandshaking->currentData().toInt());

    // The link is closed before its settings and port change, and subOpenPort reopens it once
    // everything is saved.
    if (link->PortOpen())
        t->subClosePort();
    // The port's device, unless the environment names it.
    if (portDeviceSource(port) != PortDeviceSource::Environment) {
        // The device typed or picked is saved for this port; then the port box entry and device
        // label are refreshed to show it.
        savePortDevice(port, cboPortDev->currentText());
        const int i = cboComPort->findData(int(port));
        if (i >= 0)
            cboComPort->setItemText(i, portLabel(port) + portDevice(port));
        seePortDev();
    }
    // A refused value leaves the control's own in place; the port still opens.
    ResumeNext next;
    next([&] { link->setSettings(settings); });
    next([&] { link->setHandshaking(handshaking); });
    next([&] { link->setCommPort(port); });
    Err.Clear();

    // The stored values follow; AutoConnect, AutoDetect and ChronSelect were set by SaveFrmSet
    // above.
    t->savPrtDef();
    SaveSetting(AppTitle, kComSet, QStringLiteral("Echo"), BoolText(Echo));
    SaveSetting(AppTitle, kComSet, QStringLiteral("Device"), QString::number(Device));
    SaveSetting(AppTitle, kComSet, QStringLiteral("AutoConnect"), BoolText(AutoConnect));
    SaveSetting(AppTitle, kComSet, QStringLiteral("AutoDetect"), BoolText(AutoDetect));
    SaveSetting(AppTitle, kComSet, QStringLiteral("ChronSelect"), QString::number(ChronSelect));

    t->subOpenPort();
    nbrLink().getPortStates();
    // The applied setup is clean: Apply stays disabled until the next edit.
    setDirty(2);
    updAllSta();
}

void frmProperties::SeePrtSetup()
{
    // The terminal and, if loaded, the remote panel are brought back from minimized; a null form
    // from frmRemCtrIfLoaded is skipped.
    for (Form *f : {nbrSerial().frmTerminal(), nbrRemote().frmRemCtrIfLoaded()})
        if (QWidget *w = f ? f->widget() : nullptr)
            if (w->windowState() & Qt::WindowMinimized)
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    // Stored values are loaded first, then dirty is cleared, so loading never leaves Apply
    // enabled.
    GetPrtSetUp();
    GetFrmSet();
    setDirty(2);
    SetNorm();
    show();
    raise();
    activateWindow();
    // Auto-detect runs only while the list is empty, so reopening the window after a scan does not
    // scan again.
    if (AutoDetect && lstCom2Cro->count() == 0)
        cmdDetect_Click();
    nbrLink().getPortStates();
    // The link's own port is the chosen line.
    for (int i = 0; i < lstCom2Cro->count(); ++i) {
        // Selected under filling_, so it marks nothing; if the link's port has no line, the
        // selection stays as it was.
        if (getItemData(0, lstCom2Cro->item(i)->data(Qt::UserRole).toInt()) == ComPort[0]) {
            filling_ = true;
            lstCom2Cro->setCurrentRow(i);
            filling_ = false;
            break;
        }
    }
    // Ends with the list enabled and the ports page shown.
    onnSelect();
    vewCom2Cro();
}

// --- events -------------------------------------------------------------------

void frmProperties::cmdApply_Click()
{
    SetApply();
}

void frmProperties::cmdClose_Click()
{
    // Only hides the window: the list and log keep their scan results for the next showing.
    hide();
}

void frmProperties::cmdDetect_Click()
{
    // The scan borrows the link's port: not while a chronograph task uses it.
    CroTaskGuard task;
    // Nothing runs when the task guard refuses.
    if (task.refused())
        return;
    offSetup();
    // Restores the setup controls on any way out of croDetect, an error included.
    struct Back {
        frmProperties *w;
        ~Back() { w->onnSetup(); }
    } back{this};
    croDetect();
}

void frmProperties::cmdTest_Click()
{
    // Same task guard as Detect: no test runs while a chronograph task holds the link.
    CroTaskGuard task;
    if (task.refused())
        return;
    const int16_t port = chosenPort();
    FixPLog(1);
    ShowPLog(QStringLiteral("Testing KT4 on (COM") + QString::number(port) + QStringLiteral(")..."), 0, false);
    QListWidgetItem *item = lstCom2Cro->currentItem();
    // Only a chosen free or own line can be tested; no line, or any other state, logs why and
    // stops.
    const int state = item ? getItemData(1, item->data(Qt::UserRole).toInt()) : stNone;
    if (!item || (state != stFree && state != stMine)) {
        ShowPLog(QStringLiteral("Can Not Perform Test...!!!"), 0, false);
        ShowPLog(QStringLiteral("COM") + QString::number(port) + QStringLiteral(" is not available"), 0, false);
        ShowPLog(QStringLiteral("Chose another COM Port from the list"), 0, false);
        return;
    }
    nbrLink().getPortStates();
    // Cleared first so that an earlier status is not reported as this one.
    CroSta.croStaOk = false;
    setProbeLog(true);
    int16_t r = LinkNbr::kProbeNoAnswer;
    int openErr = 0;
    const bool ok = trapErrors([&] {
        // A nonzero open result skips the probe and is reported as a failure below.
        openErr = nbrLink().openProbe(port);
        if (openErr != 0)
            return;
        r = nbrLink().probeWaitMenu(QStringLiteral("Z"), 125);
        // Same retry rule as croScan: a result above 99 gets one more try with 100.
        if (r > 99)
            r = nbrLink().probeWaitMenu(QStringLiteral("Z"), 100);
        // A unit that answered is asked its status, which the report shows.
        if (r < 10 && nbrLink().probeWaitMenu(QStringLiteral("Q"), 250) < 10)
            nbrLink().parseProbeStatus();
    });
    setProbeLog(false);
    // The probe is stopped, and the link port restored below, whatever the outcome.
    nbrLink().stopProbeWait();
    if (!ok || openErr != 0) {
        Err.Clear();
        ShowPLog(QStringLiteral("Unable to retrieves KT4 status."), 0, false);
    } else if (r < 10) {
        ShowPLog(QStringLiteral("Found-> ***KT4***"), 0, false);
        // The status report goes in as kind 1, so its line ends become log breaks; without a
        // parsed status, only a failure line is logged.
        if (CroSta.croStaOk)
            ShowPLog(nbrLink().statusReport() + QStringLiteral("\r\n"), 1, false);
        else
            ShowPLog(QStringLiteral("Unable to retrieves KT4 status."), 0, false);
    } else {
        ShowPLog(QStringLiteral("KT4 not fond on COM") + QString::number(port), 0, false);
    }
    nbrLink().restoreLinkPort();
    ShowPLog(QStringLiteral("End of KT4 Test..!"), 0, false);
}

} // namespace vt
