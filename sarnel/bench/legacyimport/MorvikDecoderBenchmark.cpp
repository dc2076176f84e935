// Decoding a large generated legacy project against one plain pass of the XML reader over the
// same bytes: the decoder's own work beside the parsing it cannot avoid.
#include "MigrationResources.h"
#include "ModelManager.h"
#include "MorvikDecoder.h"
#include "SchemaResources.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QUuid>
#include <QXmlStreamReader>

#include <memory>

namespace {

// A legacy project of about `bytes` bytes: sound definitions and a bank, then groups of events
// with parameters, layers, sounds and envelopes.
QByteArray generatedProject(int bytes)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Bench</name><version>4</version>\n";
    xml += "<eventcategory><name>Ambience</name><volume_db>-3</volume_db><eventcategory><name>Wind</name>"
           "<volume_db>0</volume_db></eventcategory></eventcategory>\n";
    xml += "<sounddeffolder><name>master</name><open>1</open>\n";
    // Sounds in the events pick their definition by index modulo this count, so each reference
    // names a definition written here.
    const int definitions = 200;
    for (int d = 0; d < definitions; ++d) {
        const QByteArray n = QByteArray::number(d);
        xml += "<sounddef><name>def" + n + "</name><guid>" + QUuid::createUuid().toByteArray()
            + "</guid><type>randomnorepeat</type><volume_db>-60</volume_db><pitch>0.1</pitch>"
              "<spawntime_min>0</spawntime_min><spawntime_max>0</spawntime_max>"
              "<waveform><filename>audio/file"
            + n + ".wav</filename><soundbankname>Bank</soundbankname><weight>100</weight>"
                  "<percentagelocked>0</percentagelocked></waveform></sounddef>\n";
    }
    xml += "</sounddeffolder>\n<soundbank><name>Bank</name><guid>" + QUuid::createUuid().toByteArray() + "</guid>";
    // The bank lists the same 200 wave files that the definitions name, under the name their
    // soundbankname gives.
    for (int d = 0; d < definitions; ++d)
        xml += "<waveform><filename>audio/file" + QByteArray::number(d) + ".wav</filename><quality>50</quality></waveform>";
    xml += "</soundbank>\n";
    int event = 0;
    // The size is tested between groups only, so the text ends past the requested size by up to
    // one whole group. The event counter runs on across groups, which gives group0, group20,
    // group40 and so on.
    while (xml.size() < bytes) {
        xml += "<eventgroup><name>group" + QByteArray::number(event) + "</name><guid>"
            + QUuid::createUuid().toByteArray() + "</guid>\n";
        // Event names repeat in every group, event0 to event19, so it is the guid that tells two
        // events apart.
        for (int e = 0; e < 20; ++e, ++event) {
            xml += "<event><name>event" + QByteArray::number(e) + "</name><guid>" + QUuid::createUuid().toByteArray()
                + "</guid><volume_db>-2</volume_db><pitch>0</pitch><priority>128</priority>"
                  "<maxplaybacks>4</maxplaybacks><mode>x_3d</mode><panlevel3d>1</panlevel3d>"
                  "<speaker_l>1</speaker_l><speaker_r>0.5</speaker_r><category>Ambience/Wind</category>"
                  "<notes></notes><TEMPLATE_PROP_VOLUME>0</TEMPLATE_PROP_VOLUME>\n";
            // Three layers of two sounds and one envelope of eight points give each event 6 sounds
            // and 24 points.
            for (int l = 0; l < 3; ++l) {
                xml += "<layer><name>layer" + QByteArray::number(l) + "</name><height>100</height>"
                    "<controlparameter>rpm</controlparameter>";
                // The modulo wraps at the end of the definitions: for event 199, layer 0, the two
                // sounds are def199 and def0.
                for (int s = 0; s < 2; ++s)
                    xml += "<sound><name>def" + QByteArray::number((event + l + s) % definitions)
                        + "</name><x>0.1</x><width>0.4</width><startmode>0</startmode><loopmode>0</loopmode>"
                          "<volume>1</volume><fadeintype>0</fadeintype></sound>";
                xml += "<envelope><name>env</name><dsp_name>Volume</dsp_name><dsp_paramindex>0</dsp_paramindex>"
                       "<parametername>rpm</parametername>";
                // Dividing by 7.0 spreads the eight points over the full range: the first is 0,1
                // and the last, p = 7, is 1,0.
                for (int p = 0; p < 8; ++p)
                    xml += "<point>" + QByteArray::number(p / 7.0) + "," + QByteArray::number(1.0 - p / 7.0)
                        + ",0,1</point>";
                xml += "<hidden>0</hidden></envelope></layer>\n";
            }
            // The parameter follows the layers that name it, so a reader meets the name rpm in
            // layers and envelopes before its definition.
            xml += "<parameter><name>rpm</name><guid>" + QUuid::createUuid().toByteArray()
                + "</guid><primary>1</primary><rangemin>0</rangemin><rangemax>8000</rangemax>"
                  "<velocity>0</velocity><seekspeed>0</seekspeed></parameter>"
                  "<userproperty><name>tag</name><data_string>x</data_string></userproperty></event>\n";
        }
        xml += "</eventgroup>\n";
    }
    return xml + "</project>\n";
}

struct Fixture
{
    // The resources are set up before the manager loads its models. The text is made without the
    // manager.
    Fixture()
    {
        initSchemaResources();
        initMigrationResources();
        manager = new ModelManager;
        manager->load(QString::fromLatin1(ModelManager::DefaultModelFolder));
        xml = generatedProject(ZevoBench::sized(20 * 1024 * 1024, 512 * 1024));
    }
    // Never destroyed: a manager's end checks that no object of the process outside every
    // model is alive, and the projects of other benchmarks in this executable live on until
    // the process ends.
    ModelManager* manager = nullptr;
    // Both benchmarks read these same bytes. The guids are random, but each takes 38 characters
    // with its braces, so the length does not change from run to run.
    QByteArray xml;
};

// Built on the first call. Both benchmarks call it ahead of their timed loop, so loading the
// models and generating the text are not measured.
Fixture& fixture()
{
    static Fixture made;
    return made;
}

void BM_PlainXmlPass(benchmark::State& state)
{
    const QByteArray& xml = fixture().xml;
    for (auto _ : state) {
        // The buffer shares the byte array's data instead of copying it, so a new buffer per
        // iteration costs little next to the parsing.
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&buffer);
        int tokens = 0;
        // The end is also reported after a parse error, so the loop stops on malformed text too.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        // Without a use of the count the optimizer could drop work whose result nobody reads.
        benchmark::DoNotOptimize(tokens);
    }
    // Both benchmarks report bytes of the same text, so their throughputs can be compared
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(BM_PlainXmlPass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true);

void BM_DecodeLegacyProject(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(f.xml);
        buffer.open(QIODevice::ReadOnly);
        // Building and destroying the decoder fall inside the measured time, as the reader's do in
        // the plain pass.
        MorvikDecoder decoder(&buffer);
        ManagedObjectPtr project = decoder.decodeProject(f.manager);
        if (!project) {
            // A skipped benchmark's loop ends: it may not pause its timing any more.
            state.SkipWithError("the generated project did not decode");
            break;
        }
        // Taking the decoded graph apart is not decoding, so the clock stands still for it. The
        // release works on the raw pointer and so has to come before the reset gives up this
        // reference.
        state.PauseTiming();
        MorvikDecoder::releaseGraph(project.data());
        project.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.xml.size());
}
BENCHMARK(BM_DecodeLegacyProject)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true);

} // namespace
