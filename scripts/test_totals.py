#!/usr/bin/env python3
"""Prints "N passed, M failed" from a ctest JUnit report (ctest --output-junit).
A test that did not run (skipped) counts as neither and is named."""

import sys
import xml.etree.ElementTree as ElementTree


def totals(path):
    """The numbers of tests passed and failed, and the names of those skipped."""
    suite = ElementTree.parse(path).getroot()
    passed = failed = 0
    skipped = []
    for case in suite.iter("testcase"):
        status = case.get("status", "")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed += 1
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            skipped.append(case.get("name", "?"))
        else:
            passed += 1
    return passed, failed, skipped


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: test_totals.py REPORT.xml")
    try:
        passed, failed, skipped = totals(sys.argv[1])
    except (OSError, ElementTree.ParseError) as error:
        sys.exit("no test report: %s" % error)
    if skipped:
        print("%d skipped: %s" % (len(skipped), ", ".join(skipped)))
    print("%d passed, %d failed" % (passed, failed))


if __name__ == "__main__":
    main()
