// The table's rows as the API gives them: kept as they came, made into JSON
// only when asked for, the same JSON as the table shows.
#include "records/ColumnInfo.h"
#include "remote/RemoteModel.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace gasmixer::test {
namespace {

RecordRow Stored(double aPpm)
{
    RecordRow row;
    row.Values[FieldTime] = EncodeDateTime(2026, 12, 14, 9, 30, 0);
    row.Values[FieldAPpm] = aPpm;
    row.Mode = "Dilution";
    row.Method = "A (constant) in B";
    return row;
}

TEST(RemoteRows, MarksStoredRowsAndGapsReadAsTheTableHasThem)
{
    RemoteModel model{TAccuracySettings{}};
    std::vector<std::string> mark(RecordColumnCount);
    mark[static_cast<std::size_t>(DefaultColumnInfo()[FieldMode].ColID)] = "Reset";
    model.On(told::GridRowWritten{2, mark});
    model.On(told::RowStored{3, Stored(2000.0)});
    model.On(told::GridRowWritten{3, mark});  // a stored row keeps its numbers

    const QJsonObject page = model.RowsAfter(0, 10);
    const QJsonArray rows = page["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].toObject().isEmpty()) << "a row not told yet";

    const QJsonObject marked = rows[1].toObject();
    EXPECT_EQ(marked["row"].toInt(), 2);
    EXPECT_EQ(marked["Mode"].toString(), "Reset");
    EXPECT_TRUE(marked["A ppm"].isNull()) << "an empty cell";

    const QJsonObject stored = rows[2].toObject();
    EXPECT_EQ(stored["row"].toInt(), 3);
    EXPECT_EQ(stored["Mode"].toString(), "Dilution");
    EXPECT_EQ(stored["A ppm"].toDouble(), 2000.0);
    EXPECT_TRUE(stored["Time"].toString().startsWith("2026-12-14T09:30:00"));
    EXPECT_EQ(page["next"].toInt(), 3);

    EXPECT_EQ(model.RowsAfter(1, 1)["rows"].toArray().size(), 1) << "no more than asked for";
    EXPECT_EQ(model.RowsAfter(1, 1)["next"].toInt(), 2);
}

}  // namespace
}  // namespace gasmixer::test
