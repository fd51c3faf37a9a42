// Reference for bench_export: the same vehicle-use export (title merged over
// A1:AC1, headings, 29 columns, borders and font size 9, the 合计 row,
// landscape, footer with page numbers) written with exceljs's streaming
// WorkbookWriter, row by row, from the same generated rows. Prints the time
// of the export, the process's peak resident memory and the file size.
//
// Tooling only: exceljs comes from npm and is installed outside the source
// tree (build/ is ignored by git). From the repository root:
//   scripts/install-deps --tooling      # node and npm, when missing
//   mkdir -p build/bench-js && cp bench/package.json build/bench-js/
//   npm install --prefix build/bench-js --no-audit --no-fund
//   NODE_PATH=build/bench-js/node_modules node bench/export_reference.js [rows] [output.xlsx]
// rows defaults to KORVANE_EXPORT_ROWS or 100000; the output file (default a
// temporary one) is removed afterwards unless it is named.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const ExcelJS = require('exceljs');

const rows = Number(process.argv[2] || process.env.KORVANE_EXPORT_ROWS || 100000);
const named = process.argv[3];
const file = named || path.join(os.tmpdir(), `korvane-export-reference-${process.pid}.xlsx`);

// heading, kind (run, text, kept, int, money), summed, width
const COLUMNS = [
  ['序号', 'run', false, 4], ['用车单号', 'kept', false, 12], ['用车日期', 'kept', false, 11],
  ['用车类型', 'text', false, 8], ['车队名称', 'text', false, 10], ['车牌号', 'text', false, 10],
  ['驾驶员', 'text', false, 8], ['部门名称', 'text', false, 10], ['使用人', 'text', false, 8],
  ['具体事宜', 'text', false, 16], ['路桥费', 'money', true, 8], ['停车费', 'money', true, 8],
  ['其它费用', 'money', true, 8], ['费用说明', 'text', false, 12], ['出发地', 'text', false, 10],
  ['出发日期', 'kept', false, 11], ['出发时间', 'kept', false, 8], ['出发里程数', 'int', false, 10],
  ['目的地', 'text', false, 18], ['返回地', 'text', false, 10], ['返回日期', 'kept', false, 11],
  ['返回时间', 'kept', false, 8], ['返回里程数', 'int', false, 10], ['公里成本', 'money', false, 8],
  ['里程数', 'int', true, 8], ['成本费', 'money', true, 8], ['合计', 'money', true, 10],
  ['用时分钟', 'int', true, 8], ['备注', 'text', false, 16],
];

const TYPES = ['公务', '接待', '会议', '其它'];
const FLEETS = ['一车队', '二车队', '三车队'];
const DRIVERS = ['张三', '李四', '王五', '赵六', '钱七'];
const DEPARTMENTS = ['办公室', '财务科', '后勤处', '人事处'];
const USERS = ['刘一', '陈二', '杨三'];
const DAY = 86400000;
const START = Date.UTC(2014, 0, 1);

// Row i as bench_export.cpp makes it; money in ten-thousandths (integers).
function makeRow(i) {
  const date = new Date(START + (i % 3650) * DAY).toISOString().slice(0, 10);
  const from = 10000 + (i * 17) % 50000;
  const to = from + 5 + i % 200;
  const tolls = (i * 37) % 10000 * 100;
  const parking = (i * 13) % 3000 * 100;
  const other = (i * 7) % 500 * 100;
  const perKm = 8000;
  const distance = to - from;
  const cost = perKm * distance;
  return [
    i + 1, String(1400000000 + i), date, TYPES[i % 4], FLEETS[i % 3], `京A${String(i % 500).padStart(4, '0')}`,
    DRIVERS[i % 5], DEPARTMENTS[i % 4], USERS[i % 3], '前往市政府参加会议', tolls, parking, other,
    '过路费及停车费', '单位', date, '08:30', from, '北京市朝阳区建国路', '单位', date, '17:45', to, perKm,
    distance, cost, tolls + parking + other + cost, 555, i % 10 === 0 ? '需报销' : '',
  ];
}

const border = { top: { style: 'thin' }, left: { style: 'thin' }, bottom: { style: 'thin' }, right: { style: 'thin' } };
const font9 = { name: '宋体', size: 9, charset: 134 };
const centred = { horizontal: 'center', vertical: 'middle' };
const styles = {
  run: { font: font9, border, alignment: centred },
  text: { font: font9, border },
  kept: { font: font9, border, numFmt: '@' },
  int: { font: font9, border },
  money: { font: font9, border, numFmt: '0.00' },
};
const headingStyle = { font: { ...font9, bold: true }, border, alignment: centred };

async function main() {
  const started = process.hrtime.bigint();
  const workbook = new ExcelJS.stream.xlsx.WorkbookWriter({ filename: file, useStyles: true, useSharedStrings: false });
  const sheet = workbook.addWorksheet('Sheet1', {
    pageSetup: { orientation: 'landscape', paperSize: 9 },
    headerFooter: { oddFooter: '&CKorvane车辆管理软件共&N页，第&P页' },
  });
  sheet.columns = COLUMNS.map(([, , , width]) => ({ width }));

  sheet.mergeCells(1, 1, 1, COLUMNS.length);
  const title = sheet.getRow(1);
  title.height = 24;
  title.getCell(1).value = '北京市某某单位用车表';
  title.getCell(1).style = { font: { name: '宋体', size: 16, bold: true, charset: 134 }, alignment: centred };
  title.commit();
  const headings = sheet.getRow(2);
  COLUMNS.forEach(([heading], c) => {
    const cell = headings.getCell(c + 1);
    cell.value = heading;
    cell.style = headingStyle;
  });
  headings.commit();

  const sums = COLUMNS.map(() => 0);
  for (let i = 0; i < rows; ++i) {
    const values = makeRow(i);
    const row = sheet.getRow(i + 3);
    COLUMNS.forEach(([, kind, summed], c) => {
      const cell = row.getCell(c + 1);
      const value = values[c];
      cell.value = kind === 'money' ? value / 10000 : value === '' ? null : value;
      cell.style = styles[kind];
      if (summed) sums[c] += value;
    });
    row.commit();
  }
  const totals = sheet.getRow(rows + 3);
  COLUMNS.forEach(([, kind, summed], c) => {
    const cell = totals.getCell(c + 1);
    if (c === 0) cell.value = '合计';
    else if (summed && rows > 0) cell.value = kind === 'money' ? sums[c] / 10000 : sums[c];
    cell.style = c === 0 ? styles.run : styles[kind];
  });
  totals.commit();
  await sheet.commit();
  await workbook.commit();

  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const peakMiB = process.resourceUsage().maxRSS / 1024;
  const fileMiB = fs.statSync(file).size / (1024 * 1024);
  console.log(`exceljs ${require('exceljs/package.json').version} streaming WorkbookWriter, node ${process.version}`);
  console.log(`rows=${rows} time=${seconds.toFixed(3)} s peak_rss=${peakMiB.toFixed(1)} MiB file=${fileMiB.toFixed(2)} MiB`);
  if (!named) fs.unlinkSync(file);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
