// kvuctl record list and record show: what the provisioning record says each printer got.

#include "CliCommand.h"
#include "CliRun.h"
#include "ProvisionRecord.h"
#include "RecordCsv.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kJson = QStringLiteral("json");
const QString kCsv = QStringLiteral("csv");
const QString kRecord = QStringLiteral("record");
const QString kSince = QStringLiteral("since");
const QString kRecipe = QStringLiteral("recipe");

// --since as the record compares it: a date, or a time (local unless it says its zone).
bool SinceText(const QString& given, QString* since) {
    if (given.isEmpty()) {
        since->clear();
        return true;
    }
    const QDate date = QDate::fromString(given, Qt::ISODate);
    if (date.isValid() && given.size() == 10) {
        *since = QDateTime(date, QTime(0, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs);
        return true;
    }
    const QDateTime time = QDateTime::fromString(given, Qt::ISODateWithMs);
    if (!time.isValid())
        return false;
    *since = time.toUTC().toString(Qt::ISODateWithMs);
    return true;
}

bool OpenRecord(CCliRun& run, CProvisionRecord& record, int* code) {
    CRecordLocation where;
    QString error;
    if (!CRecordLocation::Parse(run.Value(kRecord), &where, &error)) {
        *code = run.UsageError(QStringLiteral("--record: ") + error);
        return false;
    }
    if (where.kind == CRecordLocation::Kind::SQLite && !QFileInfo::exists(where.file)) {
        // Reading makes no record: there is nothing in one that does not exist.
        run.Err() << "kvuctl: " << where.Display() << ": no provisioning record yet\n";
        *code = KvuCtlExit::FileError;
        return false;
    }
    if (!record.Open(where, &error)) {
        run.Err() << "kvuctl: the provisioning record (" << where.Display()
                  << ") cannot be opened: " << error << '\n';
        *code = KvuCtlExit::FileError;
        return false;
    }
    return true;
}

QString StepsText(const CProvisionRecord::Run& r) {
    int done = 0;
    for (const auto& s : r.steps)
        done += s.verdict == QLatin1String("done");
    return r.steps.empty() ? QStringLiteral("-")
                           : QStringLiteral("%1/%2").arg(done).arg(r.steps.size());
}

QString OrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QJsonObject RunJson(const CProvisionRecord::Run& r, bool values) {
    QJsonObject o;
    o.insert(QStringLiteral("printer"), r.printer);
    o.insert(QStringLiteral("port"), r.port);
    o.insert(QStringLiteral("serial"), r.serial);
    o.insert(QStringLiteral("address"), r.address);
    o.insert(QStringLiteral("firmware"), r.firmware);
    o.insert(QStringLiteral("recipe"), r.recipe);
    o.insert(QStringLiteral("hash"), r.hash);
    o.insert(QStringLiteral("station"), r.station);
    o.insert(QStringLiteral("started"), r.started);
    o.insert(QStringLiteral("finished"), r.finished);
    o.insert(QStringLiteral("verdict"), r.verdict);
    QJsonArray steps;
    for (const auto& s : r.steps) {
        QJsonObject step;
        step.insert(QStringLiteral("do"), s.step);
        step.insert(QStringLiteral("verdict"), s.verdict);
        step.insert(QStringLiteral("seconds"), s.seconds);
        step.insert(QStringLiteral("message"), s.message);
        if (values)
            step.insert(QStringLiteral("values"), s.values);
        steps.append(step);
    }
    o.insert(QStringLiteral("steps"), steps);
    return o;
}

// The runs as one JSON array (`values`: as RunJson).
int PrintRunsJson(CCliRun& run, const std::vector<CProvisionRecord::Run>& runs, bool values) {
    QJsonArray array;
    for (const auto& r : runs)
        array.append(RunJson(r, values));
    run.Out() << QJsonDocument(array).toJson(QJsonDocument::Indented);
    return KvuCtlExit::Ok;
}

// RunJson's keys, for the manual page and the tests.
CJsonShape RunShape(bool values) {
    const auto f = [](const char* path, const char* type, const char* text = "") {
        return CJsonField{QLatin1String(path), QLatin1String(type), QLatin1String(text)};
    };
    CJsonShape shape = {
        f("[]", "object", "one per run"),
        f("[].printer", "string", "the printer's record name"),
        f("[].port", "string"),
        f("[].serial", "string", "the adapter's USB serial number"),
        f("[].address", "string", "the radio module's address"),
        f("[].firmware", "string"),
        f("[].recipe", "string"),
        f("[].hash", "string", "of the recipe, its values and files"),
        f("[].station", "string", "the computer that ran it"),
        f("[].started", "string", "UTC, ISO 8601"),
        f("[].finished", "string", "UTC, ISO 8601; empty while running"),
        f("[].verdict", "string", "done, failed, skipped, interrupted"),
        f("[].steps", "array"),
        f("[].steps[]", "object"),
        f("[].steps[].do", "string", "the step's kind"),
        f("[].steps[].verdict", "string"),
        f("[].steps[].seconds", "number"),
        f("[].steps[].message", "string"),
    };
    if (values)
        shape.append(f("[].steps[].values", "map", "what the step wrote, secrets masked"));
    return shape;
}

void PrintTable(QTextStream& out, const QList<QStringList>& rows) {
    if (rows.isEmpty())
        return;
    QVector<int> widths(int(rows.first().size()), 0);
    for (const QStringList& row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], int(row[c].size()));
    for (const QStringList& row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
        out << line << '\n';
    }
}

int RunList(CCliRun& run) {
    if (run.IsSet(kJson) && run.IsSet(kCsv))
        return run.UsageError(QStringLiteral("--json and --csv exclude each other"));
    QString since;
    if (!SinceText(run.Value(kSince), &since))
        return run.UsageError(
            QStringLiteral("--since takes a date (2026-12-01) or a time (2026-12-01T14:00)"));
    CProvisionRecord record;
    int code = KvuCtlExit::Ok;
    if (!OpenRecord(run, record, &code))
        return code;
    std::vector<CProvisionRecord::Run> runs;
    QString error;
    if (!record.List(since, run.Value(kRecipe), QString(), &runs, &error)) {
        run.Err() << "kvuctl: the provisioning record cannot be read: " << error << '\n';
        return KvuCtlExit::FileError;
    }
    if (run.IsSet(kJson))
        return PrintRunsJson(run, runs, false);
    const QStringList heads = {QStringLiteral("printer"), QStringLiteral("serial"),
                               QStringLiteral("address"), QStringLiteral("firmware"),
                               QStringLiteral("recipe"),  QStringLiteral("hash"),
                               QStringLiteral("station"), QStringLiteral("started"),
                               QStringLiteral("verdict"), QStringLiteral("steps")};
    if (run.IsSet(kCsv)) {
        run.Out() << heads.join(QLatin1Char(',')) << '\n';
        for (const auto& r : runs) {
            QStringList steps;
            for (const auto& s : r.steps)
                steps
                    << QStringLiteral("%1:%2:%3").arg(s.step, s.verdict).arg(s.seconds, 0, 'f', 1);
            QStringList fields = {
                r.printer, r.serial,  r.address, r.firmware, r.recipe,
                r.hash,    r.station, r.started, r.verdict,  steps.join(QLatin1Char(' '))};
            for (QString& f : fields)
                f = RecordCsv::Field(f);
            run.Out() << fields.join(QLatin1Char(',')) << '\n';
        }
        return KvuCtlExit::Ok;
    }
    if (runs.empty()) {
        run.Err() << "kvuctl: no runs in the record"
                  << (since.isEmpty() && !run.IsSet(kRecipe) ? QString()
                                                             : QStringLiteral(" that match"))
                  << '\n';
        return KvuCtlExit::Ok;
    }
    QList<QStringList> rows;
    QStringList upper;
    for (const QString& h : heads)
        upper << h.toUpper();
    rows << upper;
    for (const auto& r : runs)
        rows << QStringList{r.printer, OrDash(r.serial), OrDash(r.address), OrDash(r.firmware),
                            r.recipe,  r.hash,           r.station,         r.started.left(19),
                            r.verdict, StepsText(r)};
    PrintTable(run.Out(), rows);
    return KvuCtlExit::Ok;
}

int RunShow(CCliRun& run) {
    CProvisionRecord record;
    int code = KvuCtlExit::Ok;
    if (!OpenRecord(run, record, &code))
        return code;
    std::vector<CProvisionRecord::Run> runs;
    QString error;
    if (!record.List(QString(), run.Value(kRecipe), run.Argument(0), &runs, &error)) {
        run.Err() << "kvuctl: the provisioning record cannot be read: " << error << '\n';
        return KvuCtlExit::FileError;
    }
    if (runs.empty()) {
        run.Err() << "kvuctl: the record has no printer " << run.Argument(0)
                  << " (give its record name, port, USB serial or radio address)\n";
        return KvuCtlExit::FileError;
    }
    if (run.IsSet(kJson))
        return PrintRunsJson(run, runs, true);
    for (const auto& r : runs) {
        run.Out() << r.started.left(19) << "  " << r.recipe << "  " << r.verdict << "  (station "
                  << r.station << ", hash " << r.hash << ")\n";
        run.Out() << "  printer " << r.printer << ", port " << OrDash(r.port) << ", serial "
                  << OrDash(r.serial) << ", address " << OrDash(r.address) << ", firmware "
                  << OrDash(r.firmware) << '\n';
        for (const auto& s : r.steps) {
            run.Out() << QStringLiteral("  %1. %2").arg(s.position).arg(s.step).leftJustified(20)
                      << s.verdict.leftJustified(8)
                      << QStringLiteral("%1 s").arg(s.seconds, 6, 'f', 1)
                      << (s.message.isEmpty() ? QString() : QStringLiteral("  ") + s.message)
                      << '\n';
            for (auto it = s.values.begin(); it != s.values.end(); ++it) {
                const QJsonValue v = it.value();
                QString text;
                if (v.isObject()) {
                    const QString w = v.toObject().value(QStringLiteral("written")).toString();
                    const QString got = v.toObject().value(QStringLiteral("read")).toString();
                    if (!w.isEmpty())
                        text += QStringLiteral("wrote \"%1\"").arg(w);
                    if (!got.isEmpty())
                        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) +
                                QStringLiteral("read \"%1\"").arg(got);
                } else {
                    text = v.toString();
                }
                run.Out() << "      " << it.key() << ": " << text << '\n';
            }
        }
        run.Out() << '\n';
    }
    return KvuCtlExit::Ok;
}
} // namespace

std::vector<CCliCommand> RecordCommands() {
    const QString where = QStringLiteral(
        "--record FILE, sqlite:FILE or postgresql://user:password@host:port/database\n"
        "(default: the SQLite file in the user's data folder that provision writes).\n");
    std::vector<CCliCommand> rows = {
        {QStringLiteral("record list"),
         QStringLiteral("[--since DATE] [--recipe NAME] [--json|--csv] [--record R]"),
         QStringLiteral("List the provisioning record: one line per printer\n"
                        "and run, with its verdict and steps."),
         QStringLiteral(
             "One line per printer and run, oldest first: printer, USB serial, radio\n"
             "address, firmware, recipe, hash, station, start (UTC), verdict (done, failed\n"
             "or skipped) and the steps done of those run. --since DATE (2026-12-01, or a\n"
             "time 2026-12-01T14:00) and --recipe NAME narrow it down. --json prints a list\n"
             "of objects (printer, serial, address, recipe, hash, station, started,\n"
             "verdict, steps with do, verdict and seconds); --csv the same as CSV.\n") +
             where,
         {kSince, kRecipe, kJson, kCsv, kRecord},
         0,
         RunList,
         {QStringLiteral("kvuctl record list --since 2026-12-01 --recipe till-rollout"),
          QStringLiteral("kvuctl record list --csv --record postgresql://kvu@db.shop/kvu")}},
        {QStringLiteral("record show"),
         QStringLiteral("PRINTER [--recipe NAME] [--json] [--record R]"),
         QStringLiteral("Show every run of one printer with each step's\n"
                        "values written and read back."),
         QStringLiteral(
             "PRINTER is its record name (the stable port name, or the port), its port, USB\n"
             "serial or radio module address. Every run of it, with each step's verdict,\n"
             "time, message and the values written and read back; secrets show only as\n"
             "written and verified. --json prints them as a list of objects.\n") +
             where,
         {kRecipe, kJson, kRecord},
         1,
         RunShow,
         {QStringLiteral(
             "kvuctl record show /dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0")}},
    };
    rows[0].json = RunShape(false);
    rows[1].json = RunShape(true);
    return rows;
}
