#pragma once

#include <string>

// Where "update level N" records a level text: rows 0 to LevelRowCount() - 1.
class ILevelRows {
 public:
  virtual ~ILevelRows() = default;

  virtual int LevelRowCount() const = 0;
  // row is one of the rows counted.
  virtual void SetLevelText(int row, std::string level) = 0;
};
