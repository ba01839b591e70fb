// kvuctl provision: a recipe of steps on every printer at once, each printer's values from
// the recipe's CSV, what each printer got kept in the provisioning record, and printers
// that already got all of it skipped.

#include "CliCommand.h"
#include "CliRun.h"
#include "LogoPictureIo.h"
#include "ProvisionRecord.h"
#include "app/ForwardingUiServices.h"
#include "app/PortDiscovery.h"
#include "logo/LogoSurfaces.h"
#include "logo/SourceBitmap.h"
#include "provision/ProvisionPlan.h"
#include "provision/ProvisionRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace {
const QString kJson = QStringLiteral("json");
const QString kDryRun = QStringLiteral("dry-run");
const QString kAgain = QStringLiteral("again");
const QString kRecord = QStringLiteral("record");

// The recipe made ready for the run's printers, read once by every port's thread.
struct CProvisionShared : CCliShared {
    CProvisionPlan plan;
    CRecordLocation record;
};

// A picture as the logo commands read it: BMP, PNG or JPEG, rendered at the options,
// composed in the logo frame and packed into the raster.
bool LoadPicture(const QString& path, const CPictureOptions& o, CLogoRaster* raster,
                 QString* error) {
    auto bmp = std::make_unique<CSourceBitmap>();
    const LogoPictureIo::PictureRead report = LogoPictureIo::ReadPicture(path, *bmp);
    if (!report.opened) {
        *error = QStringLiteral("%1: %2%3")
                     .arg(path, QLatin1String(CSourceBitmap::kOpenFailed),
                          report.detail.isEmpty() ? QString()
                                                  : QStringLiteral(" (%1)").arg(report.detail));
        return false;
    }
    if (!bmp->m_bLoaded) {
        *error = QStringLiteral("%1: %2").arg(path, report.Message().simplified());
        return false;
    }
    auto surfaces = std::make_unique<CLogoSurfaces>();
    raster->SetWidthCode(o.widthCode);
    raster->m_nHeight = o.height;
    const CLogoSurfaces::Render rendered =
        o.dither ? surfaces->RenderDithered(*bmp, nullptr)
                 : surfaces->RenderSurfaces(*bmp, o.threshold, nullptr);
    if (rendered != CLogoSurfaces::Render::Logo) {
        *error = QStringLiteral("%1: only 24-bit pictures become a logo").arg(path);
        return false;
    }
    surfaces->ComposeView(*bmp, *raster, o.panX, o.panY, o.zoom);
    surfaces->BuildRaster(*bmp, *raster);
    return true;
}

// What the system says about the ports: stable names and USB serial numbers.
QList<CPrinterIdentity> Identify(CCliRun& run, const QStringList& ports) {
    const QList<CPortInfo> known = run.ListPorts();
    QList<CPrinterIdentity> printers;
    for (const QString& port : ports) {
        CPrinterIdentity who;
        who.n = int(printers.size()) + 1;
        who.port = port;
        who.device = CPortMap::IsPortName(port) ? run.Core().m_ports.Device(port) : port;
        for (const CPortInfo& info : known) {
            if (info.device == who.device || info.stableName == who.device ||
                PortDiscovery::SameDevice(info.device, who.device)) {
                who.stableName = info.stableName;
                who.serial = info.serialNumber;
                break;
            }
        }
        if (who.stableName.isEmpty())
            who.stableName = PortDiscovery::StableName(who.device);
        printers << who;
    }
    return printers;
}

QJsonObject Masked(const CPlannedStep& step) {
    QJsonObject values;
    for (auto it = step.values.cbegin(); it != step.values.cend(); ++it)
        values.insert(it.key(), CProvisionPlan::IsSecret(step.kind, it.key())
                                    ? QStringLiteral("***")
                                    : it.value());
    return values;
}

QString ValuesText(const CPlannedStep& step) {
    QStringList parts;
    const QJsonObject values = Masked(step);
    for (auto it = values.begin(); it != values.end(); ++it)
        parts << QStringLiteral("%1=\"%2\"").arg(it.key(), it.value().toString());
    return parts.join(QLatin1Char(' '));
}

// Every printer's steps and byte counts; nothing is opened.
void PrintDryRun(CCliRun& run, const CProvisionPlan& plan) {
    if (run.IsSet(kJson)) {
        QJsonArray printers;
        for (const CPrinterPlan& p : plan.Printers()) {
            QJsonArray steps;
            int total = 0;
            for (const CPlannedStep& s : p.steps) {
                QJsonObject o;
                o.insert(QStringLiteral("do"), s.kind);
                o.insert(QStringLiteral("bytes"), s.bytes);
                o.insert(QStringLiteral("sends"), s.bytesNote);
                o.insert(QStringLiteral("values"), Masked(s));
                steps.append(o);
                total += s.bytes;
            }
            QJsonObject o;
            o.insert(QStringLiteral("port"), p.who.port);
            o.insert(QStringLiteral("n"), p.who.n);
            o.insert(QStringLiteral("serial"), p.who.serial);
            o.insert(QStringLiteral("printer"), p.who.RecordName());
            o.insert(QStringLiteral("hash"), p.hash);
            o.insert(QStringLiteral("bytes"), total);
            o.insert(QStringLiteral("steps"), steps);
            printers.append(o);
        }
        QJsonObject root;
        root.insert(QStringLiteral("recipe"), plan.Recipe().m_name);
        root.insert(QStringLiteral("printers"), printers);
        run.Out() << QJsonDocument(root).toJson(QJsonDocument::Indented);
        return;
    }
    run.Out() << "recipe " << plan.Recipe().m_name << ": " << plan.Recipe().m_steps.size()
              << " steps on " << plan.Printers().size() << " printers; nothing is sent\n";
    for (const CPrinterPlan& p : plan.Printers()) {
        run.Out() << "\nprinter " << p.who.n << ": " << p.who.port;
        if (!p.who.serial.isEmpty())
            run.Out() << " (serial " << p.who.serial << ")";
        run.Out() << ", hash " << p.hash << '\n';
        int total = 0;
        for (const CPlannedStep& s : p.steps) {
            const QString values = ValuesText(s);
            run.Out() << QStringLiteral("  %1. %2").arg(s.index).arg(s.kind).leftJustified(20)
                      << QStringLiteral("%1 %2")
                             .arg(s.bytes)
                             .arg(s.bytes == 1 ? QStringLiteral("byte ") : QStringLiteral("bytes"))
                             .rightJustified(12)
                      << "  " << s.bytesNote << '\n';
            if (!values.isEmpty())
                run.Out() << QString(22, QLatin1Char(' ')) << values << '\n';
            total += s.bytes;
        }
        run.Out() << QStringLiteral("  total").leftJustified(20)
                  << QStringLiteral("%1 bytes").arg(total).rightJustified(12) << '\n';
    }
}

int PrepareProvision(CCliRun& run, const QStringList& ports, bool* finished) {
    auto shared = std::make_shared<CProvisionShared>();
    QString error;
    if (!CRecordLocation::Parse(run.Value(kRecord), &shared->record, &error))
        return run.UsageError(QStringLiteral("--record: ") + error);
    CRecipe recipe;
    // A recipe from standard input names its files relative to the current folder.
    bool read = false;
    if (CCliRun::IsStdin(run.Argument(0))) {
        QByteArray piped;
        QString detail;
        if (run.ReadStdin(CRecipe::kFileLimit, &piped, &detail))
            read = recipe.Parse(piped, QStringLiteral("<stdin>"), &error);
        else
            error = QStringLiteral("standard input: cannot be read (%1)").arg(detail);
    } else {
        read = recipe.Read(run.Argument(0), &error);
    }
    if (!read || !shared->plan.Build(recipe, Identify(run, ports), LoadPicture, &error)) {
        run.Err() << "kvuctl: " << error << '\n';
        run.Err() << "kvuctl: nothing was sent to any printer\n";
        run.Err().flush();
        return KvuCtlExit::FileError;
    }
    if (run.IsSet(kDryRun)) {
        PrintDryRun(run, shared->plan);
        run.Out().flush();
        *finished = true;
        return KvuCtlExit::Ok;
    }
    if (!run.IsSet(kJson) && run.Value(kRecord).isEmpty())
        run.Err() << "kvuctl: the record is " << shared->record.Display() << '\n';
    // The record is brought up to this program's schema once, before the ports' threads
    // each open their own connection to it.
    CProvisionRecord record;
    if (!record.Open(shared->record, &error))
        run.Err() << "kvuctl: the provisioning record (" << shared->record.Display()
                  << ") cannot be opened: " << error
                  << "; the printers are provisioned but not recorded, and none is skipped\n";
    run.Err().flush();
    run.SetShared(shared);
    return KvuCtlExit::Ok;
}

// A port's services that show the exchanges' success boxes as progress: on a fleet run
// only what went wrong belongs in the summary.
class CProvisionServices : public CForwardingUiServices {
public:
    using CForwardingUiServices::CForwardingUiServices;
    using IUiServices::Message;
    MsgAnswer Message(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
                      MsgAnswer defaultAnswer) override {
        if (buttons == MsgButtons::Ok &&
            (text == QLatin1String("Success: Received D!X.\nShut off printer.") ||
             text == QLatin1String("Done.\nShut off printer."))) {
            QString line = text;
            Status(line.replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return MsgAnswer::Ok;
        }
        return CForwardingUiServices::Message(text, caption, icon, buttons, defaultAnswer);
    }
};

int ExitFor(const std::vector<CStepResult>& results) {
    for (const CStepResult& r : results) {
        if (r.verdict == QLatin1String(StepVerdict::kFailed))
            return r.message.startsWith(QLatin1String("the port")) ||
                           r.message.contains(QLatin1String("cannot be opened"))
                       ? KvuCtlExit::LinkError
                       : KvuCtlExit::NotConfirmed;
    }
    return KvuCtlExit::Ok;
}

void PrintResult(CCliRun& run, const CPrinterPlan& plan, const CPrinterIdentity& who,
                 const QString& verdict, const std::vector<CStepResult>& results) {
    if (run.IsSet(kJson)) {
        QJsonObject o;
        o.insert(QStringLiteral("printer"), who.RecordName());
        o.insert(QStringLiteral("serial"), who.serial);
        o.insert(QStringLiteral("address"), who.address);
        o.insert(QStringLiteral("firmware"), who.firmware);
        o.insert(QStringLiteral("hash"), plan.hash);
        o.insert(QStringLiteral("verdict"), verdict);
        QJsonArray steps;
        for (const CStepResult& r : results) {
            QJsonObject s;
            s.insert(QStringLiteral("do"), r.kind);
            s.insert(QStringLiteral("verdict"), r.verdict);
            s.insert(QStringLiteral("seconds"), r.seconds);
            s.insert(QStringLiteral("message"), r.message);
            s.insert(QStringLiteral("values"), r.values);
            steps.append(s);
        }
        o.insert(QStringLiteral("steps"), steps);
        run.Out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
        return;
    }
    if (results.empty()) {
        run.Out() << verdict << ": every step was done before\n";
        return;
    }
    QStringList parts;
    for (const CStepResult& r : results)
        parts << (r.Done() ? r.kind : QStringLiteral("%1 %2").arg(r.kind, r.verdict.toUpper()));
    run.Out() << verdict << ": " << parts.join(QStringLiteral(", ")) << '\n';
}

int RunProvision(CCliRun& run) {
    std::shared_ptr<const CCliShared> given = run.Shared();
    QString port = run.Port();
    if (!given) {
        // One port, without the many-ports machinery: make the recipe ready here.
        run.LoadSettings();
        port = run.IsSet(QStringLiteral("port")) ? run.Value(QStringLiteral("port"))
                                                 : run.Core().m_serial.GetPortName();
        bool finished = false;
        if (const int rc = PrepareProvision(run, {port}, &finished);
            rc != KvuCtlExit::Ok || finished)
            return rc;
        given = run.Shared();
    }
    const auto* shared = dynamic_cast<const CProvisionShared*>(given.get());
    const CPrinterPlan* plan = shared ? shared->plan.Find(port) : nullptr;
    if (!plan) {
        run.Err() << "kvuctl: " << port << " is not one of the run's printers\n";
        return KvuCtlExit::Usage;
    }
    CPrinterIdentity who = plan->who;
    const QString recipe = shared->plan.Recipe().m_name;

    QString error;
    CProvisionRecord record;
    bool recording = record.Open(shared->record, &error);
    const auto recordFailed = [&](const QString& why) {
        if (!recording)
            return;
        run.Err() << "kvuctl: the provisioning record could not be written (" << why
                  << "); the printer's work stands\n";
        run.Err().flush();
        recording = false;
    };
    if (recording && !run.IsSet(kAgain)) {
        QString when;
        const bool done = record.IsDone(who, plan->hash, &when, &error);
        if (!done && !error.isEmpty())
            run.Err() << "kvuctl: the record cannot be searched (" << error
                      << "); the printer is provisioned again\n";
        if (done) {
            if (!record.WriteSkipped(who, recipe, plan->hash, &error))
                recordFailed(error);
            run.Err() << "kvuctl: skipped: the record shows every step done on " << when
                      << " with this recipe (--again does it again)\n";
            PrintResult(run, *plan, who, QStringLiteral("skipped"), {});
            return KvuCtlExit::Ok;
        }
    }

    if (const int rc = run.PrepareLink(); rc != KvuCtlExit::Ok)
        return rc;
    CProvisionServices services(run.Services());
    qint64 runId = -1;
    if (recording) {
        runId = record.BeginRun(who, recipe, plan->hash, &error);
        if (runId < 0)
            recordFailed(error);
    }
    CProvisionRunner runner(run.Link(), services, shared->plan.Recipe(), LoadPicture);
    const int count = int(plan->steps.size());
    runner.SetOnStart([&](const CPlannedStep& step) {
        run.Err() << "step " << step.index << "/" << count << ": " << step.kind << '\n';
        run.Err().flush();
    });
    runner.SetOnResult([&](const CStepResult& result) {
        if (result.verdict != QLatin1String(StepVerdict::kNotRun)) {
            run.Err() << "step " << result.index << "/" << count << ": " << result.kind << " "
                      << result.verdict
                      << (result.message.isEmpty() ? QString()
                                                   : QStringLiteral(": ") + result.message)
                      << QStringLiteral(" (%1 s)").arg(result.seconds, 0, 'f', 1) << '\n';
            run.Err().flush();
        }
        if (recording && !record.WriteStep(runId, result, who, &error))
            recordFailed(error);
    });
    const std::vector<CStepResult> results = runner.Run(plan->steps, who);
    const bool allDone = CProvisionRunner::AllDone(results);
    const QString verdict = allDone ? QStringLiteral("done") : QStringLiteral("failed");
    if (recording && !record.FinishRun(runId, verdict, &error))
        recordFailed(error);
    // The last line is what the many-ports summary shows for the printer.
    QString last = QStringLiteral("done: %1 steps").arg(results.size());
    for (const CStepResult& r : results) {
        if (r.verdict == QLatin1String(StepVerdict::kFailed))
            last = QStringLiteral("failed at step %1 (%2): %3").arg(r.index).arg(r.kind, r.message);
    }
    if (!who.address.isEmpty())
        last += QStringLiteral(", radio module %1").arg(who.address);
    run.Err() << "kvuctl: " << last << '\n';
    run.Err().flush();
    PrintResult(run, *plan, who, verdict, results);
    return ExitFor(results);
}
} // namespace

std::vector<CCliCommand> ProvisionCommands() {
    CCliCommand row{
        QStringLiteral("provision"),
        QStringLiteral("RECIPE.toml [--dry-run] [--again] [--record R] [--yes] [--port P...]"),
        QStringLiteral("Run a recipe's steps (detect, check-battery, burn,\n"
                       "flash, bt, wlan, test-print, print-logo) on every\n"
                       "printer at once; kept in the provisioning record."),
        QStringLiteral(
            "RECIPE.toml names the recipe, the steps in order and optionally a CSV file of\n"
            "per-printer values (see the manual page for every key). The whole recipe is\n"
            "checked for every printer, templates filled in, files read, before any port\n"
            "is opened. RECIPE.toml - reads the recipe from standard input (its files\n"
            "relative to the current folder). A step that fails ends that printer's run; the "
            "others go on.\n"
            "bt and wlan steps always read the settings back and compare them.\n"
            "--dry-run prints each printer's steps and the bytes each would send, and\n"
            "opens no port. Every run is kept in the record: --record FILE, sqlite:FILE or\n"
            "postgresql://user:password@host:port/database (default: an SQLite file in\n"
            "the user's data folder). A printer whose record shows every step done with\n"
            "the same recipe, values and files is skipped; --again does it again.\n"
            "Secrets (PIN, WLAN key) are recorded only as written and verified.\n"
            "--yes goes on when a burn gets no '?'. Exit 0 when every printer was done or\n"
            "skipped, 1 when a printer did not confirm a step, 3 when the recipe, its CSV\n"
            "or a file it names is refused, 4 when a port failed.\n") +
            CCliRun::LinkHelp(),
        {QStringLiteral("port"), QStringLiteral("baud"), QStringLiteral("yes"), kDryRun, kAgain,
         kRecord},
        1,
        RunProvision,
        {QStringLiteral("kvuctl provision till-rollout.toml --dry-run --ports-from tills.txt"),
         QStringLiteral("kvuctl provision till-rollout.toml --record "
                        "postgresql://kvu@db.shop/kvu --port /dev/ttyUSB0")}};
    CCliRun::AllowManyPorts(row, QStringLiteral("provision till-rollout.toml"));
    row.beforePorts = PrepareProvision;
    const auto f = [](const char* path, const char* type, const char* text = "") {
        return CJsonField{QLatin1String(path), QLatin1String(type), QLatin1String(text)};
    };
    // PrintResult's keys, each port's output in the summary.
    row.json = {
        f("printer", "string", "the printer's record name"),
        f("serial", "string", "the adapter's USB serial number"),
        f("address", "string", "the radio module's address"),
        f("firmware", "string"),
        f("hash", "string", "of the recipe, its values and files"),
        f("verdict", "string", "done, failed, skipped, interrupted"),
        f("steps", "array"),
        f("steps[]", "object"),
        f("steps[].do", "string", "the step's kind"),
        f("steps[].verdict", "string"),
        f("steps[].seconds", "number"),
        f("steps[].message", "string"),
        f("steps[].values", "map", "what the step wrote, secrets masked"),
    };
    // PrintDryRun's.
    row.jsonOther = {{QStringLiteral("with --dry-run"),
                      {
                          f("recipe", "string", "the recipe's name"),
                          f("printers", "array"),
                          f("printers[]", "object"),
                          f("printers[].port", "string"),
                          f("printers[].n", "integer", "its place in the port list, from 1"),
                          f("printers[].serial", "string"),
                          f("printers[].printer", "string", "its record name"),
                          f("printers[].hash", "string"),
                          f("printers[].bytes", "integer", "what its steps send in all"),
                          f("printers[].steps", "array"),
                          f("printers[].steps[]", "object"),
                          f("printers[].steps[].do", "string"),
                          f("printers[].steps[].bytes", "integer"),
                          f("printers[].steps[].sends", "string", "what the bytes are"),
                          f("printers[].steps[].values", "map", "secrets masked"),
                      }}};
    return {row};
}
