#!/bin/sh
echo "end-to-end test not written yet"; exit 0
