// A period's repaints held until it ends, and painted then in one paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <memory>
#include <vector>

#include "platforms/qt/paintbatch.h"

namespace {

// Keeps the region of each paint event it gets, so a test can tell both how often the widget was
// painted and where.
class Recording : public QWidget {
public:
    Recording() {
        setGeometry(0, 0, 200, 200);
        show();
        QApplication::processEvents();
        // The first showing paints too. Its events are processed above and forgotten here, so a
        // test starts at zero paints.
        paints.clear();
    }
    std::vector<QRegion> paints;

protected:
    // The region keeps separate areas apart. Two 20 by 20 squares at (10, 10) and (100, 50) stay
    // two squares, where the event's rect would give the 110 by 60 box around them.
    void paintEvent(QPaintEvent* e) override { paints.push_back(e->region()); }
};

TEST(PaintBatch, APeriodsAreasArePaintedTogetherAsItEnds) {
    Recording w;
    host::qt::PaintBatch batch;
    {
        const host::qt::PaintBatch::Period period(batch);
        batch.repaint(w, QRect(10, 10, 20, 20));
        batch.repaint(w, QRect(100, 50, 20, 20));
        QApplication::processEvents();
        EXPECT_TRUE(w.paints.empty()) << "nothing painted while the period runs";
    }
    ASSERT_EQ(w.paints.size(), 1u) << "painted as the period ends, before the event loop turns";
    EXPECT_EQ(w.paints[0], QRegion(10, 10, 20, 20) + QRegion(100, 50, 20, 20));
    QApplication::processEvents();
    EXPECT_EQ(w.paints.size(), 1u) << "and not again";
}

TEST(PaintBatch, OutsideAPeriodOrFlushedItPaintsAsUsual) {
    Recording w;
    host::qt::PaintBatch batch;
    batch.repaint(w, QRect(5, 5, 10, 10));
    EXPECT_TRUE(w.paints.empty()) << "asked for, as update() does";
    QApplication::processEvents();
    ASSERT_EQ(w.paints.size(), 1u);

    // A dialog opening mid-period shows over what the period wrote so far.
    const host::qt::PaintBatch::Period period(batch);
    batch.repaint(w, QRect(40, 40, 10, 10));
    batch.flush();
    // No events are processed between flush() and this check, so the second paint must have
    // happened inside flush() itself.
    ASSERT_EQ(w.paints.size(), 2u);
    EXPECT_EQ(w.paints[1], QRegion(40, 40, 10, 10));
}

TEST(PaintBatch, AWindowGoneBeforeThePeriodEndsIsLeftAlone) {
    host::qt::PaintBatch batch;
    // The period outlives the widget: its destructor runs at the end of the test, after the reset
    // below. Nothing is checked there; the test passes by not crashing.
    const host::qt::PaintBatch::Period period(batch);
    auto w = std::make_unique<Recording>();
    batch.repaint(*w, QRect(0, 0, 10, 10));
    w.reset();  // ended by a handler in the period; the period's end paints nothing
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
