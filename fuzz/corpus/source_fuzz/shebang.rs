#!;d3re
#!;d3re
