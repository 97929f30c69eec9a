# Reads Prometheus text exposition from standard input with the prometheus_client parser and
# writes every sample as one JSON object per line: {"family", "type", "name", "labels", "value"}.
# A text the parser refuses ends with status 1 and the parser's complaint.
import json
import sys

from prometheus_client.parser import text_string_to_metric_families

text = sys.stdin.read()
try:
    for family in text_string_to_metric_families(text):
        for s in family.samples:
            print(json.dumps({"family": family.name, "type": family.type, "name": s.name,
                              "labels": s.labels, "value": s.value}))
except Exception as e:  # the parser's own exceptions are plain ValueError and kin
    print("unparsable: %s" % e, file=sys.stderr)
    sys.exit(1)
